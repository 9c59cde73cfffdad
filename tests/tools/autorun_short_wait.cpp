// The launcher with a start wait as short as its first argument says, in milliseconds, for the
// test of the time limit, which cannot wait for the real one. Test-only: the shipped launcher
// reads no argument and always waits up to kStartWaitLimit.
#include <cstdlib>

#include "Unit1.h"
#include "vcl/x11/X11WindowSystem.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    try {
        auto platform = std::make_unique<x11::X11WindowSystem>();
        platform->SetStartWaitLimit(std::chrono::milliseconds(std::atol(argv[1])));
        TApplication application(std::move(platform));
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const Exception& e) {
        return Application->ReportStartupFailure(e);
    }
    return 0;
}
