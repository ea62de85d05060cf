// RunExitActions over the stage lists the records fill.
#include "script_fixture.h"

using ExitActions = ScriptState;

TEST_F(ExitActions, RunOnceRecordsLeaveTheirListOthersStay) {
    // Records of stage 4 land in the exit lists of pages[3]. These lists are run when that page is
    // left.
    TextList* launches = g.pages[3].exitLaunches;
    TextList* dllCalls = g.pages[3].exitDllCalls;
    // The launch fields are file, arguments, folder, stage, wait, once and show. The stage is
    // dropped when the record is stored, and wait and once default to 1 when absent.
    Handle(13, Rec().Text("open,%InstallPath%\\a.txt,,4"));            // defaults: wait 1, once 1, show 0
    Handle(13, Rec().Text("setup.exe,/q,%InstallPath%\\,4,0,0,2"));    // stays
    Handle(13, Rec().Text("b.exe,,,4,1,1,1"));
    Handle(13, Rec().Text("c.exe,,,4"));
    // The DLL call fields are dll, function, two arguments, stage, once and error value. The error
    // value stays empty in the log when none is given.
    Handle(14, Rec().Text("x.dll,Fn,one,two,4,0,7"));                  // stays
    Handle(14, Rec().Text("y.dll,DllRegisterServer,,,4"));
    SetVariable("%InstallPath%", "C:\\App");

    // Variables are expanded when the action runs. The stored text keeps %InstallPath%.
    RunExitActions(launches, dllCalls);
    EXPECT_EQ(fakeActionLog, (std::vector<std::string>{
                                 "launch open|C:\\App\\a.txt||1|1|0",
                                 "launch setup.exe|/q|C:\\App\\|0|0|2",
                                 "launch b.exe|||1|1|1",
                                 "launch c.exe|||1|1|0",
                                 "dll x.dll|Fn|one|two|0|7",
                                 "dll y.dll|DllRegisterServer|||1|",
                             }));
    // Only records with once 0 remain after a run, still in their stored form.
    EXPECT_EQ(Items(launches), std::vector<std::string>{"setup.exe,/q,%InstallPath%\\,0,0,2"});
    EXPECT_EQ(Items(dllCalls), std::vector<std::string>{"x.dll,Fn,one,two,0,7"});

    // The page left again: only the records that stayed run, with the
    // variables of that moment.
    fakeActionLog.clear();
    SetVariable("%InstallPath%", "D:\\Else");
    RunExitActions(launches, dllCalls);
    EXPECT_EQ(fakeActionLog, (std::vector<std::string>{"launch setup.exe|/q|D:\\Else\\|0|0|2",
                                                       "dll x.dll|Fn|one|two|0|7"}));
}

TEST_F(ExitActions, EmptyListsAndNoList) {
    // Empty lists and null lists both run nothing.
    RunExitActions(g.startLaunchList, g.startDllCallList);
    RunExitActions(nullptr, nullptr);
    EXPECT_TRUE(fakeActionLog.empty());
    int index = 0;
    // The arguments are the once flag, the caller's loop index and the list. With a null list, or
    // with once 0, nothing is removed and the index is left as it was.
    DropRunOnceRecord(1, &index, nullptr);   // a log line of the uninstaller: no list
    EXPECT_EQ(index, 0);
    TextListAppend(g.startLaunchList, "a");
    DropRunOnceRecord(0, &index, g.startLaunchList);
    EXPECT_EQ(TextListCount(g.startLaunchList), 1);
    DropRunOnceRecord(1, &index, g.startLaunchList);
    EXPECT_EQ(TextListCount(g.startLaunchList), 0);
    // The index steps back by one after a removal, so the caller's increment reaches the item that
    // slid into the emptied slot.
    EXPECT_EQ(index, -1);
}
