// The load and save commands and the file steps under them.
#include "app/load_save.h"

#include "app/structure_edit.h"
#include "app/workmode.h"
#include "engine/recognition.h"
#include "files/netdef_file.h"
#include "gui/file_dialog.h"
#include "gui/screen.h"
#include "panels/explorer_panel.h"
#include "panels/pattern_view.h"

const char* const STRUCTURE_MASK = "*.NDF";
const char* const NET_MASK = "*.NET";
const char* const PATTERN_MASK = "*.PTT";
const char* const LOG_MASK = "*.LOG";

namespace {

constexpr bool OPEN = true;
constexpr bool SAVE = false;

// The name the user chose in the dialog.
struct ChosenFile {
    std::string path;  // the full path
    std::string name;  // the bare name
};

// Runs the dialog with `mask`; true when a file was chosen.
bool chooseFile(const char* mask, bool forOpening, ChosenFile& chosen) {
    chosen = {};
    return fileDialog(FILE_DIALOG_X, FILE_DIALOG_Y, fileDialogSchemes(), chosen.path, chosen.name,
                      mask, forOpening) == ACCEPTED;
}

// A reader or writer with the mouse cursor hidden.
template <typename FileStep>
int hidden(FileStep step) {
    const CursorHidden cursorHidden;
    return step();
}

// Records a chosen file in a tester name field; 0 when one was recorded. The dialog gives the
// current directory back when it closes, so the file is kept with its full path: the series
// writes it where the user chose it.
int chooseTesterName(const char* mask, std::string& field) {
    ChosenFile chosen;
    if (!chooseFile(mask, SAVE, chosen) || chosen.name.empty()) return 1;
    field = chosen.path;
    return 0;
}

void loadPatternFile(PatternSet& set) {
    ChosenFile chosen;
    if (chooseFile(PATTERN_MASK, OPEN, chosen) &&
        hidden([&] { return readPatternFile(set, chosen.path); }) == 0) {
        set.fileName = chosen.name;
        clearIdentifications();
        explorerState.currentPattern = 0;
        drawNetInputPattern();
    }
    drawFileBox();
}

}  // namespace

// ---------------------------------------------------------------- commands
int cmdLoadStructure() {
    ChosenFile chosen;
    if (!chooseFile(STRUCTURE_MASK, OPEN, chosen)) return 0;
    hidden([&] { return loadStructureFile(chosen.path); });
    return 1;
}

int chooseAndReadNetDefinition() {
    ChosenFile chosen;
    if (!chooseFile(STRUCTURE_MASK, OPEN, chosen)) return 1;
    hidden([&] { return readNetDefinition(chosen.path); });
    return 0;
}

int cmdSaveStructure() {
    ChosenFile chosen;
    if (!chooseFile(STRUCTURE_MASK, SAVE, chosen)) return 0;
    return hidden([&] { return saveStructureFile(chosen.path); }) == 0 ? 1 : 0;
}

int cmdLoadNet() {
    ChosenFile chosen;
    if (!chooseFile(NET_MASK, OPEN, chosen)) return 0;
    hidden([&] { return loadNetFile(chosen.path); });
    return 1;
}

int chooseAndReadNet(NetShape& shape) {
    ChosenFile chosen;
    if (!chooseFile(NET_MASK, OPEN, chosen)) return 1;
    hidden([&] { return loadNetFile(chosen.path, shape); });
    return 0;
}

int cmdSaveNet() {
    ChosenFile chosen;
    if (!chooseFile(NET_MASK, SAVE, chosen)) return 0;
    return hidden([&] { return saveNetFile(chosen.path); }) == 0 ? 1 : 0;
}

void cmdLoadTrainFile() {
    loadPatternFile(trainSet);
}

void cmdLoadInputFile() {
    loadPatternFile(inputSet);
}

int chooseLogFileName() {
    return chooseTesterName(LOG_MASK, testerState.logFileName);
}

int chooseTesterNetFileName() {
    return chooseTesterName(NET_MASK, testerState.netFileName);
}
