// The Explorer panel and the 'Net Input' and 'Identify as' windows: the lower part of the screen
// in Explorer mode. The panel shows the pattern files, the display type and listing switches,
// the Last recognition figures, 'Train type', 'Net input', 'Num. of epoches', 'Current module'
// and the VIEW, TRAIN and RECOGNIZE buttons. Every draw hides the mouse cursor while it draws and
// draws over what is there; the values come from the work-mode state.
#pragma once

#include "gui/windows.h"

// Click areas (edges included unless a caller tests them strictly).
constexpr Rect TRAIN_FILE_AREA{29, 303, 198, 315};
constexpr Rect INPUT_FILE_AREA{29, 316, 198, 328};
constexpr Rect DISPLAY_TYPE_AREA{29, 348, 198, 360};
constexpr Rect S_PLANE_AREA{29, 364, 198, 376};
constexpr Rect C_PLANE_AREA{29, 377, 198, 389};
constexpr Rect WEIGHT_AREA{29, 390, 198, 402};
constexpr Rect TRAIN_TYPE_AREA{212, 303, 342, 315};
constexpr Rect NET_INPUT_AREA{212, 316, 342, 328};
constexpr Rect EPOCHS_BOX{210, 345, 344, 365};
// The area cleared for the 'Num. of epoches' value.
constexpr Rect EPOCHS_VALUE_AREA{312, 345, 344, 365};
constexpr Rect CURRENT_MODULE_BOX{210, 375, 344, 395};
constexpr Rect PAGE_BUTTON{374, 430, 420, 445};  // hit strictly inside
constexpr Rect VIEW_BUTTON{210, 405, 275, 420};
constexpr Rect TRAIN_BUTTON{285, 405, 344, 420};
constexpr Rect RECOGNIZE_BUTTON{240, 430, 314, 445};

// The three listing switches, in the order of the display box.
enum DisplayFlag { FLAG_S_PLANE = 0, FLAG_C_PLANE = 1, FLAG_WEIGHT = 2 };

// The whole panel with the Net Input windows and the buttons.
void drawExplorerPanel();
// The Net Input and Identify as windows, the size box, PAGE, and the current pattern.
void drawNetInputWindows();
// The file box: both pattern file names and counts (shared with the Tester panel).
void drawFileBox();
void drawDisplayTypeBox();
void drawDisplayTypeValue();
void drawDisplayFlag(DisplayFlag flag);
void drawTrainTypeBox();
void drawTrainTypeValue();
void drawNetInputValue();
void drawLastRecognitionBox();
// The epochs box (shared with the Tester panel) and its value.
void drawEpochsBox();
void drawEpochsValue();
void drawCurrentModuleBox();
void drawCurrentModuleValue();

// The bare name of a pattern file as the file box shows it: the last path component, cut to 12
// characters (the twelfth then a '~').
std::string shownFileName(const std::string& fileName);
