// A screen reader's view of a program's popups, read over AT-SPI as a screen
// reader reads them: a client of the accessibility bus (libatspi) that finds
// the application of a process, waits until it shows a window, and prints
// one line for each combo box in its windows:
//   <window>\t<name>\t<shown>\t<text>\t<value>\t<selected rows>\t<interfaces>
// <shown> is "showing" or "hidden"; <text> the combo box's text where it
// offers the Text interface, else "-"; <value> its current value where it
// offers Value, else "-"; <selected rows> the names of the rows of its list
// that carry the SELECTED state or that a Selection interface names, joined
// by "|". Usage: atspi_popup_reader <pid> [seconds to wait, 30]
// Exits 2, saying why, when no such application shows a window in time.
#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The text libatspi answers, freed; "" on an error.
std::string taken(gchar *text, GError *error)
{
    std::string kept = text && !error ? text : "";
    g_free(text);
    if (error)
        g_error_free(error);
    return kept;
}

std::string nameOf(AtspiAccessible *object)
{
    GError *error = nullptr;
    gchar *name = atspi_accessible_get_name(object, &error);
    return taken(name, error);
}

AtspiRole roleOf(AtspiAccessible *object)
{
    return atspi_accessible_get_role(object, nullptr);
}

bool hasState(AtspiAccessible *object, AtspiStateType state)
{
    AtspiStateSet *states = atspi_accessible_get_state_set(object);
    const bool has = states && atspi_state_set_contains(states, state);
    if (states)
        g_object_unref(states);
    return has;
}

std::vector<AtspiAccessible *> childrenOf(AtspiAccessible *object)
{
    std::vector<AtspiAccessible *> children;
    const gint count = atspi_accessible_get_child_count(object, nullptr);
    for (gint i = 0; i < count && i < 10000; ++i)
        if (AtspiAccessible *child = atspi_accessible_get_child_at_index(object, i, nullptr))
            children.push_back(child);
    return children;
}

std::string interfacesOf(AtspiAccessible *object)
{
    std::string names;
    if (GArray *interfaces = atspi_accessible_get_interfaces(object)) {
        for (guint i = 0; i < interfaces->len; ++i) {
            gchar *name = g_array_index(interfaces, gchar *, i);
            names += (names.empty() ? "" : ",") + std::string(name);
            g_free(name);
        }
        g_array_free(interfaces, TRUE);
    }
    return names;
}

std::string textOf(AtspiAccessible *object)
{
    AtspiText *text = atspi_accessible_get_text_iface(object);
    if (!text)
        return "-";
    GError *error = nullptr;
    gchar *content = atspi_text_get_text(text, 0, -1, &error);
    g_object_unref(text);
    return taken(content, error);
}

std::string valueOf(AtspiAccessible *object)
{
    AtspiValue *value = atspi_accessible_get_value_iface(object);
    if (!value)
        return "-";
    char number[64];
    std::snprintf(number, sizeof number, "%g", atspi_value_get_current_value(value, nullptr));
    g_object_unref(value);
    return number;
}

// The rows a Selection interface of `object` names.
void addSelectedChildren(AtspiAccessible *object, std::set<std::string> &rows)
{
    AtspiSelection *selection = atspi_accessible_get_selection_iface(object);
    if (!selection)
        return;
    const gint count = atspi_selection_get_n_selected_children(selection, nullptr);
    for (gint i = 0; i < count; ++i)
        if (AtspiAccessible *child = atspi_selection_get_selected_child(selection, i, nullptr)) {
            rows.insert(nameOf(child));
            g_object_unref(child);
        }
    g_object_unref(selection);
}

// The rows below a combo box (its list's items) that are selected.
void addSelectedRows(AtspiAccessible *object, std::set<std::string> &rows, int depth = 0)
{
    addSelectedChildren(object, rows);
    if (depth > 3)
        return;
    for (AtspiAccessible *child : childrenOf(object)) {
        const AtspiRole role = roleOf(child);
        if ((role == ATSPI_ROLE_LIST_ITEM || role == ATSPI_ROLE_MENU_ITEM || role == ATSPI_ROLE_TABLE_CELL) &&
            hasState(child, ATSPI_STATE_SELECTED))
            rows.insert(nameOf(child));
        addSelectedRows(child, rows, depth + 1);
        g_object_unref(child);
    }
}

void printPopup(const std::string &window, AtspiAccessible *popup)
{
    std::set<std::string> rows;
    addSelectedRows(popup, rows);
    std::string selected;
    for (const std::string &row : rows)
        selected += (selected.empty() ? "" : "|") + row;
    std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\n", window.c_str(), nameOf(popup).c_str(),
                hasState(popup, ATSPI_STATE_SHOWING) ? "showing" : "hidden", textOf(popup).c_str(),
                valueOf(popup).c_str(), selected.empty() ? "-" : selected.c_str(), interfacesOf(popup).c_str());
}

void printPopupsBelow(const std::string &window, AtspiAccessible *object, int depth)
{
    for (AtspiAccessible *child : childrenOf(object)) {
        if (roleOf(child) == ATSPI_ROLE_COMBO_BOX)
            printPopup(window, child);
        else if (depth < 30)
            printPopupsBelow(window, child, depth + 1);
        g_object_unref(child);
    }
}

// The application of process `pid` on the desktop, or none.
AtspiAccessible *applicationOf(int pid)
{
    AtspiAccessible *desktop = atspi_get_desktop(0);
    AtspiAccessible *found = nullptr;
    for (AtspiAccessible *application : childrenOf(desktop)) {
        if (!found && int(atspi_accessible_get_process_id(application, nullptr)) == pid)
            found = application;
        else
            g_object_unref(application);
    }
    g_object_unref(desktop);
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: atspi_popup_reader <pid> [seconds]\n");
        return 1;
    }
    const int pid = std::atoi(argv[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 30);
    if (atspi_init() > 1) {
        std::fprintf(stderr, "no accessibility bus to read\n");
        return 2;
    }
    AtspiAccessible *application = nullptr;
    while (!(application = applicationOf(pid)) || atspi_accessible_get_child_count(application, nullptr) == 0) {
        if (application)
            g_object_unref(application);
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "process %d shows no window on the accessibility bus\n", pid);
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (AtspiAccessible *window : childrenOf(application)) {
        printPopupsBelow(nameOf(window), window, 0);
        g_object_unref(window);
    }
    g_object_unref(application);
    return 0;
}
