#include "common/dialogs.h"

#include <stdexcept>

namespace {
DialogService *g_override = nullptr;
DialogService *g_default = nullptr;
} // namespace

DialogService &dialogs()
{
    if (g_override)
        return *g_override;
    // Asking the user before the program (or a test) has said how is a programming error:
    // failing loudly beats a question nobody can see.
    if (!g_default)
        throw std::logic_error("no dialog service installed");
    return *g_default;
}

DialogService *setDialogService(DialogService *service)
{
    DialogService *old = g_override;
    g_override = service;
    return old;
}

void setDefaultDialogService(DialogService *service)
{
    g_default = service;
}
