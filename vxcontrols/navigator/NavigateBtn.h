// TNavigateBtn, TButtonSet: the buttons of the platform's own navigator and sets of them.
#pragma once

#include "classes/TypInfo.h"
#include "rtl/Types.h"

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
DUN_ENUM(TNavigateBtn, "nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "nbPost",
         "nbCancel", "nbRefresh");
using TButtonSet = Set<TNavigateBtn>;
