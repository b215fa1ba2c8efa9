// The dispatcher of the commands every mode shares.
#include "app/menu_commands.h"

#include "app/load_save.h"
#include "app/startup.h"
#include "panels/small_dialogs.h"

int16_t dispatchMenuCommand(MenuCommand command) {
    switch (command) {
        case MENU_STRUCTURE_LOAD:
            return cmdLoadStructure() != 0 ? 1 : 0;
        case MENU_STRUCTURE_SAVE:
            cmdSaveStructure();
            return 0;
        case MENU_NET_LOAD:
            return cmdLoadNet() != 0 ? 1 : 0;
        case MENU_NET_SAVE:
            cmdSaveNet();
            return 0;
        case MENU_EXIT:
            exitCommand();
        // Help/Dorv: the help viewer is still to come; until then the item does nothing.
        case MENU_HELP:
            return 0;
        case MENU_ABOUT:
            showAboutBox();
            return 0;
        // Handled by each mode's own loop.
        case MENU_STRUCTURE_CHANGE:
        case MENU_NET_RESET:
        case MENU_EXPLORER:
        case MENU_TESTER:
        case MENU_DOS_SHELL:
        case NO_COMMAND:
            return 0;
    }
    return 0;
}
