// Pictures of every builder page with the bundled example project loaded, for the README;
// taken by scripts/screenshots.sh (only when ZIZODUZ_SCREENSHOTS names the folder for them).
#include "builder_window_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace zz::testing {
namespace {

using BuilderScreenshots = BuilderWindow;

// The window as it stands on the screen, read from the window itself: the screen's root
// shows none of its children.
wxImage Capture(wxWindow& window) {
    window.Raise();
    window.Refresh();
    window.Update();
    Settle();
    const wxSize size = window.GetClientSize();
    wxBitmap bitmap(size.GetWidth(), size.GetHeight());
    {
        wxClientDC source(&window);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &source, 0, 0);
    }
    return bitmap.ConvertToImage();
}

// "Summary" gives "builder_summary.png".
std::string PictureName(const std::string& caption) {
    std::string name = "builder_";
    for (char c : caption)
        name += char(std::tolower(static_cast<unsigned char>(c)));
    return name + ".png";
}

TEST_F(BuilderScreenshots, OfEveryPageWithTheBundledProject) {
    const char* folder = std::getenv("ZIZODUZ_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0')
        GTEST_SKIP() << "ZIZODUZ_SCREENSHOTS is not set";
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);

    const std::string project = std::filesystem::weakly_canonical(
        std::string(ZIZODUZ_FIXTURES) + "/../../examples/project/labels_update.ovp");
    BuilderStart start;
    start.projectFile = project;
    TForm1& window = Open(start);
    // The XML page shows a build's document, as it would after Build.
    Window().Engine().outputfile = dir_ / "out/labels_update";
    dialogs_.Expect(BuilderInformation("The file has been built successfully."));
    ASSERT_EQ(Window().Engine().Build(), BuildOutcome::Built);
    Window().Engine().outputfile = "/srv/patches/orvento_labels_update";
    Window().Changed(BuilderPart::Flags, nullptr);
    // Something selected on the pages with details.
    SelectNode("tvscripts", "labelcheck");
    SelectNode("tv", "Form(scanning)");

    auto* inner = Control<wxNotebook>("PageControl2");
    for (const std::string& caption : window.TabCaptions()) {
        ASSERT_TRUE(window.ActivatePage(caption));
        const size_t innerPages = caption == "Templates" ? inner->GetPageCount() : 1;
        for (size_t innerPage = 0; innerPage < innerPages; ++innerPage) {
            std::string name = caption;
            if (caption == "Templates") {
                inner->SetSelection(innerPage);
                name += "_" + FromWx(inner->GetPageText(innerPage));
            }
            const std::string path = std::string(folder) + "/" + PictureName(name);
            EXPECT_TRUE(Capture(window).SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
        }
    }
}

} // namespace
} // namespace zz::testing
