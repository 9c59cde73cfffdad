// The launcher as built, on the Win32 window system of a Windows that has no timer left to give
// (SetTimer failing), so that the failure report can be looked at for real.
#include "Unit1.h"
#include "vcl/win32/Win32WindowSystem.h"

namespace {
class NoTimersLeft : public vcl::win32::Win32WindowSystem {
public:
    int StartTimer(unsigned) override { return 0; }
};
}  // namespace

int main() {
    TApplication application(std::make_unique<NoTimersLeft>());
    application.Initialize();
    application.CreateForm(Form1);
    application.Run();
    return 0;
}
