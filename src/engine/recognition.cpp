// Identification of the current pattern from the output layer, the search over r, and scoring.
#include "engine/recognition.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "engine/compute.h"
#include "engine/kernels.h"
#include "engine/net.h"
#include "engine/parallel.h"
#include "engine/work_state.h"
#include "files/patterns.h"

Identification identifications[IDENTIFICATION_COUNT];
RecognitionStats recognitionStats{};
// decide compares this pointer with computeModule to choose between the full recomputation of an
// installed function and the faster recomputation from kept sums.
int (*decideRecompute)(int m) = computeModule;

namespace {

Identification answerOf(const ActiveOutputs& outputs) {
    if (outputs.count == 1) return static_cast<Identification>(outputs.last);
    return outputs.count > 1 ? SEVERAL : NONE;
}

void storeIdentification(Identification answer) {
    const int index = explorerState.currentPattern;
    // An index outside 0 .. IDENTIFICATION_COUNT - 1 stores nothing.
    if (index < 0 || index >= IDENTIFICATION_COUNT) return;
    identifications[index] = answer;
}

// The search over r of decide, from r0 with `allowed` adjustments and the first count:
// tryR(r) recomputes the module with r (true when cancelled), count() counts its outputs.
template <typename TryR, typename Count>
Decision searchR(float r0, int allowed, TryR tryR, Count count) {
    // Each phase has its own budget of `allowed` tries, so a search can try up to 2 * allowed
    // values. Example: r0 = 2, allowed = 3, 3 outputs at first: r = 4 gives 2 outputs, r = 8 gives
    // 0, which ends the doubling; lower is still 2, so the halving tries r = 5, which gives 1
    // output and ends it; the result is r = 5 with 3 tries.
    float upper = r0;
    float lower = r0;
    float r = r0;
    int tries = 0;
    ActiveOutputs outputs = count();
    // Too many outputs: a larger r makes the S-cells more selective.
    if (outputs.count > 1) {
        for (int step = 0; step < allowed && outputs.count > 1; ++step) {
            upper = upper * 2.0f;
            r = upper;
            ++tries;
            // On a cancel the decision reports r0, not the value being tried, and answers nothing.
            if (tryR(r)) return Decision{false, NONE, r0, tries};
            outputs = count();
        }
    } else {
        // Starting with 0 or 1 output, the halving works between 0 and r0; starting with exactly
        // 1, neither loop runs and r0 is returned with 0 tries.
        lower = 0.0f;
    }
    // No output: halve the interval between the bounds.
    if (outputs.count == 0) {
        for (int step = 0; step < allowed && outputs.count != 1; ++step) {
            r = (upper + lower) / 2.0f;
            ++tries;
            if (tryR(r)) return Decision{false, NONE, r0, tries};
            outputs = count();
            // More than one output means r was too small, so it becomes the lower bound; none
            // means it was too large.
            if (outputs.count == 0) {
                upper = r;
            } else {
                lower = r;
            }
        }
    }
    // If the doubling runs out with several outputs still active, the halving is skipped and the
    // answer is SEVERAL.
    return Decision{true, answerOf(outputs), r, tries};
}

// The cells of one pattern: everything of the forward pass and the decision.
Decision recogniseInto(const NetDefinition& definition, const Net& weights, const Cells& cells,
                       const Pattern& pattern, const PassControl& control) {
    const int modules = definition.numModules;
    // A refused pattern computes no module and reports the last module's r with 0 tries.
    if (!presentPatternTo(pattern, weights, cells))
        return Decision{true, NONE, definition.r[modules]};
    for (int m = 1; m <= modules; ++m)
        computeModuleOn(definition, weights, cells, m, control);
    return decideOn(definition, weights, cells, modules, control);
}

}  // namespace

void clearIdentifications() {
    std::fill(std::begin(identifications), std::end(identifications), NONE);
}

void resetRecognitionStats() {
    recognitionStats = RecognitionStats{};
}

ActiveOutputs countActiveOutputsOn(const Net& weights, const Cells& cells, int m) {
    ActiveOutputs outputs{0, 0};
    if (m < 1 || m > MAX_MODULES) return outputs;
    for (int p = 0; p < weights.modules[m].planes; ++p) {
        // Only the first cell of each C-plane is looked at; `last` ends as the highest active
        // plane index.
        if (cells.cPlane(weights, m, p)[0] > 0.0f) {
            ++outputs.count;
            outputs.last = p;
        }
    }
    return outputs;
}

ActiveOutputs countActiveOutputs() {
    return countActiveOutputsOn(net, netCells(), explorerState.currentModule);
}

Decision decideOn(const NetDefinition& definition, const Net& weights, const Cells& cells, int m,
                  const PassControl& control) {
    return searchR(
        definition.r[m], definition.decision,
        [&](float r) {
            return recomputeModuleWithR(definition, weights, cells, m, r, control) != 0;
        },
        [&] { return countActiveOutputsOn(weights, cells, m); });
}

int decide(float& rUsed) {
    // The clamp keeps the index into r valid whatever currentModule holds.
    const int m = std::clamp<int>(explorerState.currentModule, 1, MAX_MODULES);
    float& r = netDefinition.r[m];
    const float r0 = r;
    const Cells cells = netCells();
    const PassControl control = windowPassControl();
    // The definition's r follows the search, as the listings of a recomputation show it.
    const Decision decision = searchR(
        r0, netDefinition.decision,
        [&](float value) {
            // The value is written into the definition because an installed decideRecompute
            // receives only m and must read r from there.
            r = value;
            if (decideRecompute != computeModule) return decideRecompute(m) != 0;
            return recomputeModuleWithR(netDefinition, net, cells, m, value, control) != 0;
        },
        [&] { return countActiveOutputsOn(net, cells, m); });
    // r0 is restored whether the search finished or was cancelled.
    r = r0;
    // On a cancel, neither rUsed nor the stored identification changes.
    if (!decision.finished) return 0;
    rUsed = decision.r;
    storeIdentification(decision.answer);
    return 1;
}

// ---------------------------------------------------------------- patterns side by side
bool patternDone(const RecognitionResults& results, int p) {
    // The const_cast lets a const results object be read through atomic_ref; the acquire pairs
    // with the release store in recognisePatterns, so a caller who sees 1 also sees that pattern's
    // answer, r, tries and outputs.
    auto& flag = const_cast<uint8_t&>(results.done[static_cast<size_t>(p)]);
    return std::atomic_ref<uint8_t>(flag).load(std::memory_order_acquire) != 0;
}

int recognisePatterns(const NetDefinition& definition, const Net& weights,
                      std::span<const Pattern> patterns, RecognitionResults& results,
                      const SideBySideOptions& options) {
    const int n = static_cast<int>(patterns.size());
    const int modules = definition.numModules;
    const ModuleStorage& last = weights.modules[modules];
    results.outputCells = last.planes * last.cSide * last.cSide;
    results.completed = 0;
    // Every per-pattern vector is sized before any thread starts, so the threads only write their
    // own elements and nothing reallocates.
    results.answers.assign(static_cast<size_t>(n), NONE);
    results.rUsed.assign(static_cast<size_t>(n), definition.r[modules]);
    results.tries.assign(static_cast<size_t>(n), 0);
    results.outputs.assign(static_cast<size_t>(n) * static_cast<size_t>(results.outputCells), 0.0f);
    results.done.assign(static_cast<size_t>(n), 0);
    // One cell set per thread; the threads take whole patterns, so a pattern stays on one.
    std::vector<PatternCells> sets = cellSetsForThreads(weights);
    const int threads = static_cast<int>(sets.size());
    const PassControl control{false, false, 1};
    std::atomic<bool> stop{false};
    int lastSet = -1;
    auto job = [&](int p) {
        // The stop flag is checked only as a pattern starts, so a pattern already begun runs to
        // its end.
        if (stop.load(std::memory_order_acquire)) return;
        // The min keeps a worker index beyond the cell sets from reading past the vector.
        const int thread = std::min(workerIndex(), threads - 1);
        const Cells cells = sets[static_cast<size_t>(thread)].cells();
        const Decision decision =
            recogniseInto(definition, weights, cells, patterns[static_cast<size_t>(p)], control);
        results.answers[static_cast<size_t>(p)] = decision.answer;
        results.rUsed[static_cast<size_t>(p)] = decision.r;
        results.tries[static_cast<size_t>(p)] = static_cast<int16_t>(decision.tries);
        std::copy_n(cells.c[modules], results.outputCells,
                    results.outputs.begin() + static_cast<ptrdiff_t>(p) * results.outputCells);
        // Records which cell set holds the last pattern's cells, for the copy after all threads
        // have finished.
        if (p == n - 1) lastSet = thread;
        std::atomic_ref<uint8_t>(results.done[static_cast<size_t>(p)])
            .store(1, std::memory_order_release);
        // Only the calling thread runs `between`, so the callback is never run on two threads at
        // once.
        if (workerIndex() == 0 && options.between && options.between()) {
            stop.store(true, std::memory_order_release);
        }
    };
    // Patterns are handed out in batches of at most MAX_CHUNKS, the limit of runChunks: 5000
    // patterns run as 4096 and then 904, with the stop flag checked between batches.
    for (int first = 0; first < n && !stop.load(); first += MAX_CHUNKS) {
        const int count = std::min(MAX_CHUNKS, n - first);
        auto batch = [&](int chunk) { job(first + chunk); };
        // With one cell set the patterns run in order on this thread, with the stop flag checked
        // before each one.
        if (threads > 1) {
            runChunks(count, batch);
        } else {
            for (int chunk = 0; chunk < count && !stop.load(); ++chunk)
                batch(chunk);
        }
    }
    if (options.between && !stop.load() && options.between()) stop.store(true);
    // completed counts only the unbroken run of done patterns from 0; if done is 1, 1, 0, 1 after
    // a stop, completed is 2.
    while (results.completed < n && results.done[static_cast<size_t>(results.completed)] != 0)
        ++results.completed;
    // The copy is made only when the last pattern was actually recognised.
    if (options.lastCellsInto != nullptr && lastSet >= 0) {
        sets[static_cast<size_t>(lastSet)].copyTo(weights, *options.lastCellsInto);
    }
    return results.completed < n ? 1 : 0;
}

void scoreRecognition(int n) {
    RecognitionStats& stats = recognitionStats;
    stats.correctCount = 0;
    stats.incorrectCount = 0;
    stats.lastCorrect = 0.0f;
    stats.lastIncorrect = 0.0f;
    const int categories = trainSet.count;
    // The counts and percentages are zeroed before this early return; correctTally is not reset
    // here, so it keeps adding up over runs until resetRecognitionStats.
    if (categories <= 0 || n <= 0 || n % categories != 0) return;
    const int perCategory = n / categories;
    for (int i = 0; i < n && i < IDENTIFICATION_COUNT; ++i) {
        const Identification answer = identifications[i];
        // Patterns are taken as blocks of perCategory in train-pattern order: with 30 patterns and
        // 10 train patterns, perCategory is 3, and pattern 7 expects answer 2.
        if (answer == i / perCategory) {
            ++stats.correctCount;
            ++stats.correctTally[i];
        } else if (answer != NONE && answer != SEVERAL) {
            ++stats.incorrectCount;
        }
    }
    stats.lastCorrect = static_cast<float>(stats.correctCount) * 100.0f / static_cast<float>(n);
    stats.lastIncorrect = static_cast<float>(stats.incorrectCount) * 100.0f / static_cast<float>(n);
}
