#pragma once

#include <memory>

// The hand-over from the run engine to the template placement of one OVDATA directory.
namespace zz {

class TInstallerEngine;

// A worker placing one directory's templates; the engine owns it while it runs.
class TemplateWorker {
public:
    // Waits for the worker's thread to end.
    virtual ~TemplateWorker() = default;
    // Asks the worker to stop, wakes it if it waits for an answer, and waits for its end.
    virtual void Stop() = 0;
};

// Starts the template work of the engine's current directory.
class TemplateStep {
public:
    virtual ~TemplateStep() = default;
    // Loads the templates of engine.CurrentTemplatesDir(), backs them up below
    // engine.CurrentDataDir(), empties them when the patch asks for it, and starts a worker
    // placing engine.PatchFolders() into them. Errors up to the start stop the run. Once the
    // worker has ended it must have engine.WorkerTerminated(worker) run on the UI thread,
    // later than this call returns (posted, not called from inside it).
    virtual std::unique_ptr<TemplateWorker> Start(TInstallerEngine& engine) = 0;
};

} // namespace zz
