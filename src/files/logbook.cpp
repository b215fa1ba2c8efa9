/*
 * Writes the Tester's logbook report. A LogLayout, computed once from the category and input
 * counts, sizes every rule and column, and the header, test-line and summary writers all read it.
 * A series calls writeSeriesHeader, then writeTestLine once per finished test, then
 * writeSeriesSummary. For the header, writeSeriesHeader points the shared structurePrintout stream
 * at the logbook so that printNetStructure writes there, then points it back at standard output.
 * Write failures collect in the stream's failed flag, which closeLogbook reports together with the
 * result of the close.
 */
#include "files/logbook.h"

#include <algorithm>
#include <cstdio>

#include "engine/net.h"

// Starts on standard output; writeSeriesHeader sets it back to this same value after borrowing it.
TextStream structurePrintout{stdout, false, false};

namespace {

// The texts of the S-column, r and q columns of layer k (empty for C-layers).
struct LayerColumns {
    char sColumn[32] = "";
    char r[32] = "";
    char q[32] = "";
};

// Only odd (S) layers get text; their module is m = (layer + 1) / 2, so layer 5 reads r[3] and
// q[3]. The S-column size is printed twice, as "n x n".
LayerColumns layerColumns(int layer) {
    LayerColumns columns;
    if (layer % 2 == 1) {
        const int m = (layer + 1) / 2;
        std::snprintf(columns.sColumn, sizeof columns.sColumn, "%3d x %-2d",
                      netDefinition.sColumn[layer], netDefinition.sColumn[layer]);
        std::snprintf(columns.r, sizeof columns.r, "%6.2f", netDefinition.r[m]);
        std::snprintf(columns.q, sizeof columns.q, "%7.1f", netDefinition.q[m]);
    }
    return columns;
}

// Odd layers are S-layers and even ones C-layers, so layer 4 prints as "Uc2". The last layer, 2 *
// numModules, is a C-layer and drops the trailing column texts altogether.
void printLayerLine(TextStream& out, int layer) {
    const NetDefinition& d = netDefinition;
    const char letter = layer % 2 == 1 ? 's' : 'c';
    const int m = (layer + 1) / 2;
    const LayerColumns columns = layerColumns(layer);
    if (layer == 2 * d.numModules) {
        streamPrintf(out, " U%c%d      %3d        %3d x %-2d      %3d x %-2d\n", letter, m,
                     d.planeNumber[layer], d.planeSize[layer], d.planeSize[layer],
                     d.maskSize[layer], d.maskSize[layer]);
    } else {
        streamPrintf(out, " U%c%d      %3d        %3d x %-2d      %3d x %-2d     %s    %s   %s\n",
                     letter, m, d.planeNumber[layer], d.planeSize[layer], d.planeSize[layer],
                     d.maskSize[layer], d.maskSize[layer], columns.sColumn, columns.r, columns.q);
    }
}

// Nothing is written for n <= 0, so the widths M - 3 used for M < 3 cost nothing.
void writeSpaces(TextStream& out, int n) {
    writeRepeated(out, n, ' ', 0);
}

// The separator written after answer number k (counted from 1). A layout with fewer inputs
// than categories (or no categories) has no groups to separate.
const char* answerSeparator(const LogLayout& layout, int k) {
    if (layout.perCategory <= 0) return "";
    // Every category takes W + 1 columns: with M = 1 one answer plus three blanks is 4, with M = 2
    // two answers plus two blanks is 4, with M = 3 three plus one is 4, and with M = 4 four plus
    // one is 5.
    if (layout.perCategory == 1) return "   ";
    if (layout.perCategory == 2) return k % 2 == 0 ? "  " : "";
    return k % layout.perCategory == 0 ? " " : "";
}

// Row r gives, per category, the share of tests in which that category's r-th input pattern was
// right. t steps by M because the input file holds each category's M patterns together; for M = 2
// and N = 3, row 0 reads t = 0, 2, 4. It divides by tests, which must be at least 1.
void writeTallyRow(TextStream& out, const LogLayout& layout, const SeriesSummary& summary,
                   int row) {
    writeSpaces(out, 4);
    for (int t = row; t < layout.inputs; t += layout.perCategory) {
        writeSpaces(out, layout.perCategory - 3);
        streamPrintf(out, "%3.0f%%", static_cast<float>(summary.tally[t]) * 100.0f / summary.tests);
    }
    // The last row ends in 'v', every other row in '!'.
    streamPrintf(out, "         %c\n", row == layout.perCategory - 1 ? 'v' : '!');
}

// Sums a category's M tallies over T * M answers; for M = 2, T = 5 and a sum of 7 that gives 70%.
// Zero answers print 0%.
void writeCategoryTotals(TextStream& out, const LogLayout& layout, const SeriesSummary& summary) {
    writeSpaces(out, 4);
    const int m = layout.perCategory;
    for (int k = 0; k < layout.categories; ++k) {
        int sum = 0;
        for (int i = k * m; i < k * m + m; ++i)
            sum += summary.tally[i];
        writeSpaces(out, m - 3);
        const int answers = summary.tests * m;
        streamPrintf(out, "%3.0f%%",
                     answers > 0 ? static_cast<float>(sum) * 100.0f / answers : 0.0f);
    }
}

}  // namespace

// For N = 10 and P = 20: M = 2, W = 3 and R = 4 * 10 + 19 = 59. No categories gives M = 0.
LogLayout logLayout(int categories, int inputs) {
    LogLayout layout{};
    layout.categories = categories;
    layout.inputs = inputs;
    layout.perCategory = categories > 0 ? inputs / categories : 0;
    layout.width = std::max(layout.perCategory, 3);
    layout.rule = (layout.width + 1) * categories + 19;
    return layout;
}

// The stream is replaced whole, so a failure flag left from an earlier use is cleared.
bool openLogbook(TextStream& log, const std::string& fileName) {
    log = TextStream{openFileForAppending(fileName), true, false};
    return log.file != nullptr;
}

// A write that failed earlier makes this false even when fclose succeeds. The file is set to null,
// so a second call only reports the flag.
bool closeLogbook(TextStream& log) {
    bool ok = !log.failed;
    if (log.file != nullptr && std::fclose(log.file) != 0) ok = false;
    log.file = nullptr;
    return ok;
}

void printNetStructure() {
    TextStream& out = structurePrintout;
    const NetDefinition& d = netDefinition;
    streamPrintf(out,
                 "Layer  Plane number  Plane size    Mask size    S-column     r par.   q par.\n");
    streamPrintf(out, " U0        %2d        %3d x %-2d         ---\n", d.planeNumber[0],
                 d.planeSize[0], d.planeSize[0]);
    for (int layer = 1; layer <= 2 * d.numModules; ++layer)
        printLayerLine(out, layer);
    streamPrintf(out, "\n\n  Alpha parameter    : %6.4f\t\t  Decision parameter : %3d", d.alpha,
                 d.decision);
}

void writeRepeated(TextStream& out, int n, char ch, int k) {
    if (n > 0) streamPrintf(out, "%s", std::string(static_cast<size_t>(n), ch).c_str());
    if (k > 0) streamPrintf(out, "%s", std::string(static_cast<size_t>(k), '\n').c_str());
}

// Each number is centred in W + 1 columns: (W - 1) / 2 blanks, two columns for the number, then W
// / 2 blanks. For W = 3 that is 1 + 2 + 1 = 4.
void writeCategoryHeader(TextStream& out, const LogLayout& layout, bool heading) {
    writeRepeated(out, layout.rule, '-', 1);
    writeSpaces(out, 5);
    for (int k = 0; k < layout.categories; ++k) {
        writeSpaces(out, (layout.width - 1) / 2);
        streamPrintf(out, "%-2d", k);
        writeSpaces(out, layout.width / 2);
    }
    if (heading) streamPrintf(out, "    +   -   ?");
    streamPrintf(out, "\n");
    writeRepeated(out, layout.rule, '-', 1);
}

void writeSeriesHeader(TextStream& out, const LogLayout& layout, const std::string& netName,
                       const std::string& trainName, const std::string& inputName) {
    streamPrintf(out, "\nNetwork name :  %s", netName.c_str());
    streamPrintf(out, "\n\nTrain file   :  %s", trainName.c_str());
    streamPrintf(out, "\nInput file   :  %s\n\n\n", inputName.c_str());
    // The structure printout goes to the logbook for the moment, then back to standard output.
    structurePrintout = out;
    printNetStructure();
    // The stream was copied by value, so a failure seen through the copy must be carried back to
    // `out`.
    out.failed = out.failed || structurePrintout.failed;
    structurePrintout = TextStream{stdout, false, false};
    streamPrintf(out, "\n\n\n");
    writeCategoryHeader(out, layout, true);
}

// `answers` must hold layout.inputs entries. The extra blank for M = 1 matches the one in the
// summary's total line.
void writeTestLine(TextStream& out, const LogLayout& layout, int testNumber,
                   const Identification* answers, float lastCorrect, float lastIncorrect,
                   char mark) {
    streamPrintf(out, "%3d. ", testNumber);
    if (layout.perCategory == 1) streamPrintf(out, " ");
    for (int i = 0; i < layout.inputs; ++i) {
        streamPrintf(out, "%c%s", answerCharacter(answers[i]), answerSeparator(layout, i + 1));
    }
    streamPrintf(out, "= %3.0f%%%3.0f%%%3.0f%% %c\n", lastCorrect, lastIncorrect,
                 undecidedShare(lastCorrect, lastIncorrect), mark);
}

void writeSeriesSummary(TextStream& out, const LogLayout& layout, const SeriesSummary& summary) {
    writeCategoryHeader(out, layout, false);
    for (int row = 0; row < layout.perCategory; ++row)
        writeTallyRow(out, layout, summary, row);
    writeRepeated(out, layout.rule, '=', 1);
    writeCategoryTotals(out, layout, summary);
    streamPrintf(out, " = ");
    if (layout.perCategory == 1) streamPrintf(out, " ");
    streamPrintf(out, "%3.0f%%%3.0f%%%3.0f%%", summary.averageCorrect, summary.averageIncorrect,
                 undecidedShare(summary.averageCorrect, summary.averageIncorrect));
    streamPrintf(out, "\n\nBest recognition :  %6.2f %%\t\tTotal running time : %s\n\n\n",
                 summary.bestCorrect, summary.duration.c_str());
    writeRepeated(out, layout.rule, '*', 3);
}

// SEVERAL and NONE are checked first; any other value is taken as a category, so 3 gives '3'.
char answerCharacter(Identification id) {
    if (id == SEVERAL) return '+';
    if (id == NONE) return '-';
    return static_cast<char>('0' + id);
}

// Rounded figures can add up past 100: 70 and 35 give -5, which is shown as 0.
float undecidedShare(float correct, float incorrect) {
    const float share = 100.0f - correct - incorrect;
    return share < 0.0f ? 0.0f : share;
}
