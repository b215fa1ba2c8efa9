// The load and save commands.
#include "app/load_save.h"

#include <string>

#include "app/workmode.h"
#include "engine/recognition.h"
#include "files/patterns.h"
#include "gui/file_dialog.h"
#include "gui/screen.h"
#include "panels/explorer_panel.h"
#include "panels/pattern_view.h"

namespace {

// The common first steps: the dialog under `mask`; true with the chosen path and bare name.
bool chooseFile(const char* mask, bool forOpening, std::string& path, std::string& name) {
    path.clear();
    name.clear();
    return fileDialog(FILE_DIALOG_X, FILE_DIALOG_Y, fileDialogSchemes(), path, name, mask,
                      forOpening) == ACCEPTED;
}

void loadPatternFile(PatternSet& set) {
    std::string path, name;
    if (chooseFile("*.PTT", true, path, name)) {
        hideMouse();
        const int failed = readPatternFile(set, path);
        showMouse();
        if (failed == 0) {
            set.fileName = name;
            clearIdentifications();
            explorerState.currentPattern = 0;
            drawNetInputPattern();
        }
    }
    drawFileBox();
}

}  // namespace

void cmdLoadTrainFile() {
    loadPatternFile(trainSet);
}

void cmdLoadInputFile() {
    loadPatternFile(inputSet);
}
