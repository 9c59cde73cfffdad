// WinExec as the layer offers it on every platform: through the running application's window
// system, which starts the program its own way (vcl/posix/, vcl/win32/) and lets tests watch.
#include "vcl/WinExec.h"

#include "vcl/Forms.h"

namespace vcl {

unsigned WinExec(const char* commandLine, unsigned showCommand) {
    return Application->Platform().StartProgram(commandLine, showCommand);
}

}  // namespace vcl
