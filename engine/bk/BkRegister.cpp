// The Btrieve component classes, registered by name for form files when the engine starts.
#include "engine/bk/BkRegister.h"

#include "classes/ClassRegistry.h"
#include "engine/bk/BkDatabase.h"
#include "engine/bk/BkSession.h"
#include "engine/bk/BkTable.h"

void RegisterBkClasses() { RegisterClasses<TbkSession, TbkDatabase, TbkTable, TbkBatchMove>(); }
