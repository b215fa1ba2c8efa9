// The dispatcher of the commands every mode shares.
#include "app/menu_commands.h"

#include "app/dos_shell.h"
#include "app/load_save.h"
#include "app/modal_loop.h"
#include "app/startup.h"
#include "panels/help_viewer.h"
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
        case MENU_HELP:
            showHelp();
            return 0;
        // DOS/DOS shell: the same in the Explorer and the Tester (the structure editor refuses
        // it before the dispatcher sees it): the shell, then the screen of the mode rebuilt.
        case MENU_DOS_SHELL:
            runDosShell();
            return 0;
        case MENU_ABOUT:
            showAboutBox();
            return 0;
        // Handled by each mode's own loop.
        case MENU_STRUCTURE_CHANGE:
        case MENU_NET_RESET:
        case MENU_EXPLORER:
        case MENU_TESTER:
        case NO_COMMAND:
            return 0;
    }
    return 0;
}
