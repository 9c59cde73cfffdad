// WinExec as the layer offers it on Windows: through the running application's window system,
// which calls kernel32's own (and mends its one refusal, see Win32Exec.cpp).
#include "vcl/WinExec.h"

#include "vcl/Forms.h"

namespace vcl {

unsigned WinExec(const char* commandLine, unsigned showCommand) {
    return Application->Platform().StartProgram(commandLine, showCommand);
}

}  // namespace vcl
