// The Explorer workflow end to end on the t02 samples, in the real loop with real clicks: TRAIN
// with 'Train type' NET, then RECOGNIZE with 'Net input' INPUT FILE. The trained net and the
// answers equal what dorv-batch gives for the same seed and files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/workmode.h"
#include "engine/recognition.h"
#include "explorer_support.h"
#include "files/net_file.h"
#include "support/batch_support.h"
#include "support/golden.h"

namespace {

std::string lastLine(float correct, float incorrect) {
    char text[128];
    std::snprintf(text, sizeof text, "Last + %.4f - %.4f", static_cast<double>(correct),
                  static_cast<double>(incorrect));
    return text;
}

using ExplorerWorkflow = ExplorerTest;

TEST_F(ExplorerWorkflow, TrainNetThenRecognizeInputFileAsTheBatchProgram) {
    runExplorerScript(
        "wait 100\n"
        "click 313 412\n"  // TRAIN; the run takes about half a second of the virtual clock
        "wait 2000\n"
        "click 277 437\n"  // RECOGNIZE
        "wait 2000\n"
        "move 600 300\n"
        "wait 50\n");
    EXPECT_EQ(explorerState.netInput, INPUT_FILE) << "NET training puts 'Net input' back";
    EXPECT_EQ(explorerState.currentModule, 2);
    EXPECT_TRUE(screenMatchesGolden("explorer_after_recognition"));

    const std::filesystem::path dir = filetest::scratchDir();
    ASSERT_EQ(writeNet((dir / "GUI.NET").string()), 0);
    const BatchRun train =
        runBatch(dir, {"train", "--ndf", sampleFile("t02.ndf"), "--train", sampleFile("t02.ptt"),
                       "--out", "BATCH.NET", "--seed", EXPLORER_SEED});
    ASSERT_EQ(train.status, 0) << train.err;
    EXPECT_EQ(filetest::readBytes(dir / "GUI.NET"), filetest::readBytes(dir / "BATCH.NET"));

    const BatchRun recognize =
        runBatch(dir, {"recognize", "--net", "BATCH.NET", "--train", sampleFile("t02.ptt"),
                       "--input", sampleFile("t02i.ptt"), "--seed", EXPLORER_SEED});
    ASSERT_EQ(recognize.status, 0) << recognize.err;
    std::string answers;
    for (int i = 0; i < inputSet.count; ++i)
        answers += std::to_string(i) + " " + std::to_string(identifications[i]) + "\n";
    EXPECT_EQ(
        recognize.out,
        answers + lastLine(recognitionStats.lastCorrect, recognitionStats.lastIncorrect) + "\n");
    EXPECT_GT(recognitionStats.lastCorrect, 0.0f);
}

}  // namespace
