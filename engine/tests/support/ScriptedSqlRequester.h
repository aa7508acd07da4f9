// The scripted SQL requester (sqlfake.dll) in place of the real one while this object lives; "DEMO" is the one
// database of its list. The default session starts again afterwards and on the way in.
#pragma once

#include "engine/bk/BkSession.h"
#include "engine/sql/BtrSqlLoad.h"
#include "engine/tests/sql/sqlfake/SqlScript.h"

class TScriptedSqlRequester {
public:
    TScriptedSqlRequester()
    {
        // A session of an earlier test may have checked for a requester and found none.
        BkDefaultSession()->SetActive(false);
        UnloadSqlRequester();
        Script().Install("sqlfake.dll");
        SetSqlRequesterDllNames("sqlfake.dll", "sqlfake.dll");
        Script().LocalNames = {"DEMO"};
    }
    ~TScriptedSqlRequester()
    {
        BkDefaultSession()->SetActive(false);
        UnloadSqlRequester();
        SetSqlRequesterDllNames("", "");
        Script().Uninstall();
    }
    TScriptedSqlRequester(const TScriptedSqlRequester&) = delete;
    TScriptedSqlRequester& operator=(const TScriptedSqlRequester&) = delete;

    static TSqlScript& Script() { return TSqlScript::Instance(); }
};
