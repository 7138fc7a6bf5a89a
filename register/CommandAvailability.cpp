/*
 * Builds the set of command names to disable from the selection mode and whether the table is
 * empty. The mode picks a base set, then an empty table adds the commands that need a row; nothing
 * is taken back out. No state is kept, so each call gives the whole answer.
 */
#include "register/CommandAvailability.h"

#include "register/MainState.h"

using namespace Qt::StringLiterals;

namespace korvel {

QSet<QString> CommandAvailability::disabled(int selectionMode, bool tableEmpty)
{
    const QSet<QString> orderOperations = {u"menuOrderOperations"_s, u"actionMarkRepaired"_s,
                                           u"actionIssue"_s, u"actionReturnToRework"_s,
                                           u"actionWarrantyReturn"_s};
    const QSet<QString> documents = {u"actionDocGetting"_s,   u"actionDocSending"_s,  u"actionDocSuccess"_s,
                                     u"actionDocAttention"_s, u"actionRollGetting"_s, u"actionRollSending"_s,
                                     u"actionLabel"_s};
    QSet<QString> off;
    switch (selectionMode) {
    case ModeInRepair:
        // Of the order operations only actionMarkRepaired stays on here, so their submenu is left
        // enabled too.
        off = {u"actionRestore"_s,        u"actionIssue"_s,      u"actionReturnToRework"_s,
               u"actionWarrantyReturn"_s, u"actionDocSending"_s, u"actionDocSuccess"_s,
               u"actionDocAttention"_s,   u"actionRollSending"_s};
        break;
    case ModeRepaired:
        off = {u"actionRestore"_s, u"actionMarkRepaired"_s, u"actionWarrantyReturn"_s, u"actionDocSending"_s,
               u"actionRollSending"_s};
        break;
    case ModeWarranty:
        off = {u"actionRestore"_s, u"actionMarkRepaired"_s, u"actionIssue"_s, u"actionReturnToRework"_s};
        break;
    case ModeArchive:
        off = orderOperations;
        off << u"actionRestore"_s;
        break;
    case ModeBin:
        // The submenu goes off with its actions; unlike in the four cases above, actionRestore
        // stays on.
        off = orderOperations + documents;
        off << u"actionProperties"_s << u"actionDetails"_s;
        break;
    // An unknown mode turns nothing off by itself; an empty table still does.
    default:
        break;
    }
    if (tableEmpty) {
        // A union, so names the mode has already turned off do no harm; in an empty bin
        // actionRestore goes off as well.
        off += orderOperations + documents;
        off += {u"actionProperties"_s,   u"actionDetails"_s,        u"actionDelete"_s,
                u"actionRestore"_s,      u"menuClientOperations"_s, u"actionClientProperties"_s,
                u"menuDialClient"_s,     u"actionDialHome"_s,       u"actionDialWork"_s,
                u"menuClientPriority"_s, u"actionWhiteList"_s,      u"actionBlackList"_s,
                u"actionClearMarks"_s};
    }
    return off;
}

} // namespace korvel
