// hostmsg: steers a running tracking program as the host product does.
//   hostmsg client CODE [NAME]         the client message
//   hostmsg case CODE NAME SUFFIX      the client-matter message
//   hostmsg front | refresh            the messages without an account
#include <cstdio>
#include <string>

#include "duntrack/HostMessages.h"
#include "tools/hostmsg/HostMsgSend.h"

namespace {

int Usage()
{
    std::fputs("usage: hostmsg client CODE [NAME] | case CODE NAME SUFFIX | front | refresh\n", stderr);
    return 2;
}

std::string Argument(int argc, char** argv, int index) { return index < argc ? argv[index] : ""; }

}  // namespace

int main(int argc, char** argv)
{
    const std::string kind = Argument(argc, argv, 1);
    std::string name, text;
    if (kind == "client" && argc >= 3 && argc <= 4) {
        name = JustCalledFromClientName;
        text = ClientAtomText(argv[2], Argument(argc, argv, 3));
    } else if (kind == "case" && argc == 5) {
        name = JustCalledFromCaseName;
        text = CaseAtomText(argv[2], argv[3], argv[4]);
    } else if (kind == "front" && argc == 2) {
        name = BringAcctStatToFrontName;
    } else if (kind == "refresh" && argc == 2) {
        name = AccountStatusRefreshName;
    } else {
        return Usage();
    }
    if (!TrackingProgramRuns()) {
        std::fputs("hostmsg: no duntrack is running\n", stderr);
        return 1;
    }
    if (SendHostMessage(name, text)) return 0;
    std::fputs("hostmsg: the message was not delivered\n", stderr);
    return 1;
}
