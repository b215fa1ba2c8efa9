// The CSV reader of a resumed sweep: the bytes after the first as the CSV of a sweep of the
// three-pattern fixtures, seed 42: with the first byte even, r2 over three values and the epochs
// over two (seed fuzz/seeds/sweep_csv/grid.csv); odd, 40 random draws of r2 from a stepped range
// of a million values (draws.csv). Every row it keeps is a row of the sweep with figures from 0
// to 100; a refused file keeps none.
#include <cmath>

#include "batch/sweep_internal.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

SweepPlan makePlan(bool random) {
    SweepPlan plan;
    plan.modules = 2;
    plan.tests = 3;
    plan.grid.seed = 42;
    plan.base[PARAM_R1] = 6.0f;
    plan.base[PARAM_R1 + 1] = 2.0f;
    plan.base[PARAM_Q1] = 99.0f;
    plan.base[PARAM_Q1 + 1] = 9999.0f;
    plan.base[PARAM_ALPHA] = 0.01f;
    plan.base[PARAM_DECISION] = 2;
    plan.base[PARAM_EPOCHS] = 2;
    ValueSetting r2;
    ValueSetting epochs;
    if (random) {
        plan.grid.draws = 40;
        if (!parseValueSetting(PARAM_R1 + 1, "0.001:1000:0.001", r2).empty()) fail("setting");
        plan.grid.settings = {r2};
        return plan;
    }
    if (!parseValueSetting(PARAM_R1 + 1, "1.5,2.5,3.5", r2).empty() ||
        !parseValueSetting(PARAM_EPOCHS, "1:2:1", epochs).empty()) {
        fail("setting");
    }
    plan.grid.settings = {r2, epochs};
    return plan;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const SweepPlan grid = makePlan(false);
    static const SweepPlan draws = makePlan(true);
    if (size == 0) return 0;
    const SweepPlan& plan = (data[0] & 1) ? draws : grid;
    const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::map<int, SweepRow> rows;
    const size_t badLine = readSweepCsv(plan, content, rows);
    if (badLine != 0 && !rows.empty()) fail("a refused file kept rows");
    for (const auto& [index, row] : rows) {
        if (index < 0 || index >= plan.grid.pointCount()) fail("a row of no point");
        if (row.text.rfind(row.prefix + ",", 0) != 0) fail("a row kept with another prefix");
        for (const double figure :
             {static_cast<double>(row.averageCorrect), static_cast<double>(row.averageIncorrect),
              static_cast<double>(row.bestCorrect), static_cast<double>(row.bestIncorrect),
              row.sdCorrect}) {
            if (!(figure >= 0 && figure <= 100) || std::signbit(figure)) {
                fail("a figure out of 0 to 100 kept");
            }
        }
    }
    return 0;
}
