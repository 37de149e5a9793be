// Pictures of every builder page with the bundled example project loaded, for the README;
// taken only when ZIZODUZ_SCREENSHOT_DIR names the folder they go to.
#include "builder_window_fixture.h"

#include <cstdlib>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

namespace zz::testing {
namespace {

// The window as it stands on the screen.
wxImage Capture(wxWindow& window) {
    // Shown afresh, so every part is painted again before the screen is read.
    window.Hide();
    window.Show();
    window.Raise();
    // The toolkit paints on its frame clock: time must pass, not only events.
    const auto painted = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    PumpUntil([&] { return std::chrono::steady_clock::now() > painted; });
    const wxRect rect = window.GetScreenRect();
    wxBitmap bitmap(rect.width, rect.height);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

// "Summary" gives "builder_summary.png".
std::string PictureName(const std::string& caption) {
    std::string name = "builder_";
    for (char c : caption)
        name += char(std::tolower(static_cast<unsigned char>(c)));
    return name + ".png";
}

TEST_F(BuilderWindow, ScreenshotsOfEveryPage) {
    const char* folder = std::getenv("ZIZODUZ_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == '\0')
        GTEST_SKIP() << "ZIZODUZ_SCREENSHOT_DIR is not set";
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);

    const std::string project =
        std::string(ZIZODUZ_FIXTURES) + "/../../examples/project/labels_update.ovp";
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
