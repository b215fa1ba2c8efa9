/*
 * Draws the figure of a parameter sweep and saves the screen as a picture. Rows are merged into
 * cells by the values of the varied parameters. One parameter gives a line of means with ±spread
 * bars. Two give a heat map, or a scatter plot when either parameter takes more than 16 values.
 * The helpers share the plot-area constants, the colour ramp and plottedFigure, which
 * drawSweepPlot sets before any drawing.
 */
#include "batch/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "files/patterns.h"
#include "files/text_io.h"
#include "platform/graphics.h"

namespace {

// What the plot shows (the key and the title name it).
std::string plottedFigure = "Average +";

// Standard VGA colours.
constexpr int BLUE = 1;
constexpr int LIGHT_GREY = 7;
constexpr int DARK_GREY = 8;
constexpr int LIGHT_RED = 12;
constexpr int BLACK = 0;
constexpr int WHITE = 15;

// The plot area.
constexpr int LEFT = 80;
constexpr int RIGHT = 600;
constexpr int TOP = 60;
constexpr int BOTTOM = 410;

// The heat map's ramp, low to high: blue, light blue, cyan, light cyan, light green, yellow,
// light red, red.
constexpr int RAMP[] = {1, 9, 3, 11, 10, 14, 12, 4};
constexpr int RAMP_SIZE = static_cast<int>(sizeof RAMP / sizeof RAMP[0]);

// Accumulates the rows that share a value, or a pair of values, of the varied parameters. Every
// query divides by count, so a cell must have at least one row.
struct Cell {
    double sum = 0;      // of Average +
    double squares = 0;  // of sd^2 + Average +^2: the pooled spread over every test
    int count = 0;
    double mean() const { return sum / count; }
    // Pools each row's mean and variance. Rows at 80 ± 2 and 90 ± 2 give sum 170 and squares
    // 14508, so the mean is 85 and the spread is sqrt(7254 − 7225) ≈ 5.39. The max with 0 keeps
    // rounding from taking the root of a small negative.
    double spread() const { return std::sqrt(std::max(0.0, squares / count - mean() * mean())); }
};

// Rounds to float precision first, then prints with %g's six significant digits.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(static_cast<float>(value)));
    return text;
}

void text(int x, int y, int horiz, int vert, int size, int colour, const std::string& s) {
    setTextStyle(SMALL_FONT, HORIZ_DIR, size);
    setTextJustify(horiz, vert);
    setColour(colour);
    outTextXY(x, y, s);
}

void fill(int x1, int y1, int x2, int y2, int colour) {
    setFillStyle(SOLID_FILL, colour);
    bar(x1, y1, x2, y2);
}

// Ticks at a round step (1, 2 or 5 times a power of ten), about six between low and high.
std::vector<double> roundTicks(double low, double high) {
    std::vector<double> ticks;
    // Span 0 to 100: rough 16.7 and power 10, a ratio of 1.67, so the step is 20 and the ticks are
    // 0, 20 … 100. An empty span is treated as 1.
    const double rough = (high > low ? high - low : 1.0) / 6;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double step = rough / power < 1.5 ? power : rough / power < 3.5 ? 2 * power : 5 * power;
    for (double v = std::ceil(low / step) * step; v <= high + step * 1e-9; v += step)
        ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    return ticks;
}

// The percent axis: whole tens around the figures, 0 .. 100 at most.
struct PercentAxis {
    // Starts at the full 0–100 range; lines narrows it to the data.
    int low = 0;
    int high = 100;
    // Maps low to BOTTOM and high to TOP. On a 50–100 axis, 75 lands halfway, at y = 410 − 175 =
    // 235.
    int y(double percent) const {
        return BOTTOM -
               static_cast<int>(std::lround((percent - low) / (high - low) * (BOTTOM - TOP)));
    }
};

// The axis on the left, a tick and a light grid line every 10 (every 20 over a wide span).
void drawPercentAxis(const PercentAxis& axis) {
    // Labels run from low in steps of the chosen size while they stay within high. The lowest
    // label gets no grid line because the plot frame lies there.
    const int step = axis.high - axis.low > 50 ? 20 : 10;
    for (int p = axis.low; p <= axis.high; p += step) {
        const int y = axis.y(p);
        if (p > axis.low) {
            setColour(LIGHT_GREY);
            line(LEFT + 1, y, RIGHT - 1, y);
        }
        setColour(BLACK);
        line(LEFT - 5, y, LEFT, y);
        text(LEFT - 9, y, RIGHT_TEXT, CENTER_TEXT, 4, BLACK, std::to_string(p));
    }
    text(LEFT - 9, TOP - 18, RIGHT_TEXT, CENTER_TEXT, 5, BLACK, "%");
}

// The single-parameter plot: one x position per swept value, plus a percent axis fitted to the
// means and spreads.
void lines(const std::string& name, const std::map<double, Cell>& cells) {
    const double low = cells.begin()->first;
    double high = cells.rbegin()->first;
    const double span = high > low ? high - low : 1.0;
    const int inset = 20;
    auto xOf = [&](double v) {
        if (high <= low) return (LEFT + RIGHT) / 2;
        return LEFT + inset +
               static_cast<int>(std::lround((v - low) / span * (RIGHT - LEFT - 2 * inset)));
    };
    // Starts inverted (low 100, high 0) so the first cell's min and max replace both ends.
    PercentAxis axis{100, 0};
    for (const auto& [v, cell] : cells) {
        axis.low = std::min(axis.low,
                            static_cast<int>(std::floor((cell.mean() - cell.spread()) / 10)) * 10);
        axis.high = std::max(axis.high,
                             static_cast<int>(std::ceil((cell.mean() + cell.spread()) / 10)) * 10);
    }
    // Rounds outward to tens, then keeps the axis inside 0–100 and at least 10 wide. Cells at 72 ±
    // 3 and 88 ± 4 give 69 → 60 and 92 → 100, so the axis runs 60 to 100.
    axis.low = std::clamp(axis.low, 0, 90);
    axis.high = std::clamp(axis.high, axis.low + 10, 100);
    drawPercentAxis(axis);
    // Ticks: every value when they are few, else six evenly spaced ones.
    std::vector<double> ticks;
    // Up to 16 values each get a tick at its own place; more would crowd, so round ticks are
    // spaced across the range instead.
    if (cells.size() <= 16) {
        for (const auto& [v, cell] : cells)
            ticks.push_back(v);
    } else {
        ticks = roundTicks(low, high);
    }
    for (double v : ticks) {
        setColour(BLACK);
        line(xOf(v), BOTTOM, xOf(v), BOTTOM + 5);
        text(xOf(v), BOTTOM + 9, CENTER_TEXT, TOP_TEXT, 4, BLACK, number(v));
    }
    text((LEFT + RIGHT) / 2, BOTTOM + 32, CENTER_TEXT, TOP_TEXT, 5, BLACK, name);
    // The spread over the tests: a bar from mean - sd to mean + sd with caps.
    for (const auto& [v, cell] : cells) {
        const int x = xOf(v);
        // Bars are cut at the axis ends so a wide spread does not draw outside the frame.
        const int y1 = axis.y(std::min<double>(axis.high, cell.mean() + cell.spread()));
        const int y2 = axis.y(std::max<double>(axis.low, cell.mean() - cell.spread()));
        setColour(DARK_GREY);
        line(x, y1, x, y2);
        line(x - 4, y1, x + 4, y1);
        line(x - 4, y2, x + 4, y2);
    }
    // The line of Average + through the points.
    setColour(BLUE);
    bool first = true;
    int px = 0;
    int py = 0;
    for (const auto& [v, cell] : cells) {
        const int x = xOf(v);
        const int y = axis.y(cell.mean());
        if (!first) {
            line(px, py, x, y);
            // The second line one pixel lower makes the curve two pixels thick.
            line(px, py + 1, x, y + 1);
        }
        first = false;
        px = x;
        py = y;
    }
    for (const auto& [v, cell] : cells)
        fill(xOf(v) - 2, axis.y(cell.mean()) - 2, xOf(v) + 2, axis.y(cell.mean()) + 2, LIGHT_RED);
    // The key, above the plot on the right.
    fill(RIGHT - 330, TOP - 18, RIGHT - 310, TOP - 17, BLUE);
    // The key's text is the figure the caller named.
    text(RIGHT - 304, TOP - 17, LEFT_TEXT, CENTER_TEXT, 4, BLACK, plottedFigure);
    setColour(DARK_GREY);
    line(RIGHT - 190, TOP - 23, RIGHT - 190, TOP - 12);
    line(RIGHT - 193, TOP - 23, RIGHT - 187, TOP - 23);
    line(RIGHT - 193, TOP - 12, RIGHT - 187, TOP - 12);
    text(RIGHT - 180, TOP - 17, LEFT_TEXT, CENTER_TEXT, 4, BLACK, "+/- sd over the tests");
}

// The ramp's colour of `value` between the lowest and the highest figure.
int rampColour(double value, double low, double high) {
    // Equal means fall back to the top colour, which also avoids dividing by zero.
    if (high <= low) return RAMP[RAMP_SIZE - 1];
    // Eight equal bins between low and high. With low 60 and high 90, a value of 75 gives bin 4,
    // light green. The value high gives 8, which the clamp folds into the top bin.
    const int bin = static_cast<int>((value - low) / (high - low) * RAMP_SIZE);
    return RAMP[std::clamp(bin, 0, RAMP_SIZE - 1)];
}

// The key: the ramp with the Average + each colour stands for.
void rampKey(double low, double high) {
    const int keyX = RIGHT - 40;
    // 350 / 8 = 43 px per colour, stacked from the bottom with the lowest first; low is labelled
    // at the bottom and high at the top.
    const int keyHeight = (BOTTOM - TOP) / RAMP_SIZE;
    for (int b = 0; b < RAMP_SIZE; ++b) {
        const int y2 = BOTTOM - b * keyHeight;
        fill(keyX, y2 - keyHeight + 1, keyX + 14, y2, RAMP[b]);
    }
    setColour(BLACK);
    rectangle(keyX, BOTTOM - RAMP_SIZE * keyHeight, keyX + 14, BOTTOM);
    char label[16];
    std::snprintf(label, sizeof label, "%.1f", low);
    text(keyX + 18, BOTTOM, LEFT_TEXT, CENTER_TEXT, 4, BLACK, label);
    std::snprintf(label, sizeof label, "%.1f", high);
    text(keyX + 18, BOTTOM - RAMP_SIZE * keyHeight, LEFT_TEXT, CENTER_TEXT, 4, BLACK, label);
}

// A grid of distinct x values by distinct y values, each cell filled with the ramp colour of its
// mean. Columns go left to right in increasing x, rows bottom to top in increasing y.
void heatMap(const std::string& xName, const std::string& yName,
             const std::map<std::pair<double, double>, Cell>& cells) {
    std::vector<double> xs;
    std::vector<double> ys;
    // Inverted start, so the loop leaves the lowest and highest means for the ramp.
    double low = 100.0;
    double high = 0.0;
    for (const auto& [key, cell] : cells) {
        xs.push_back(key.first);
        ys.push_back(key.second);
        low = std::min(low, cell.mean());
        high = std::max(high, cell.mean());
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    const int mapRight = RIGHT - 70;
    // The cells share the 450 px left of the key's margin; 5 x values give 90 px columns.
    const int width = (mapRight - LEFT) / static_cast<int>(xs.size());
    const int height = (BOTTOM - TOP) / static_cast<int>(ys.size());
    auto colourOf = [&](double value) { return rampColour(value, low, high); };
    for (const auto& [key, cell] : cells) {
        // The cell's rank among the sorted distinct values is its column (and below, its row).
        const int i =
            static_cast<int>(std::lower_bound(xs.begin(), xs.end(), key.first) - xs.begin());
        const int j =
            static_cast<int>(std::lower_bound(ys.begin(), ys.end(), key.second) - ys.begin());
        const int x1 = LEFT + i * width;
        const int y2 = BOTTOM - j * height;
        fill(x1 + 1, y2 - height + 1, x1 + width - 1, y2 - 1, colourOf(cell.mean()));
        // The value is printed only when the cell has room for its text.
        if (width >= 34 && height >= 12) {
            // White text on the two darkest ramp colours, blue and red, and black on the rest.
            const int colour =
                colourOf(cell.mean()) == 1 || colourOf(cell.mean()) == 4 ? WHITE : BLACK;
            char value[16];
            std::snprintf(value, sizeof value, "%.1f", cell.mean());
            text(x1 + width / 2, y2 - height / 2, CENTER_TEXT, CENTER_TEXT, 4, colour, value);
        }
    }
    // Axes: a label under every column and beside every row, when there is room.
    const int xStep = std::max<int>(1, static_cast<int>(std::ceil(40.0 / width)));
    // Labels are spaced at least 40 px apart: 28 px columns get a label on every second one.
    for (size_t i = 0; i < xs.size(); i += static_cast<size_t>(xStep))
        text(LEFT + static_cast<int>(i) * width + width / 2, BOTTOM + 9, CENTER_TEXT, TOP_TEXT, 4,
             BLACK, number(xs[i]));
    // The same for rows, at least 14 px apart.
    const int yStep = std::max<int>(1, static_cast<int>(std::ceil(14.0 / height)));
    for (size_t j = 0; j < ys.size(); j += static_cast<size_t>(yStep))
        text(LEFT - 9, BOTTOM - static_cast<int>(j) * height - height / 2, RIGHT_TEXT, CENTER_TEXT,
             4, BLACK, number(ys[j]));
    setColour(BLACK);
    rectangle(LEFT, BOTTOM - static_cast<int>(ys.size()) * height,
              LEFT + static_cast<int>(xs.size()) * width, BOTTOM);
    text((LEFT + mapRight) / 2, BOTTOM + 32, CENTER_TEXT, TOP_TEXT, 5, BLACK, xName);
    text(LEFT - 9, TOP - 18, RIGHT_TEXT, CENTER_TEXT, 5, BLACK, yName);
    rampKey(low, high);
}

// Random draws: each point a square at its two values, coloured by its Average +.
void scatter(const std::string& xName, const std::string& yName,
             const std::map<std::pair<double, double>, Cell>& cells) {
    // The bounds start at the first cell and widen to all cells, so cells must not be empty.
    double x0 = cells.begin()->first.first, x1 = x0;
    double y0 = cells.begin()->first.second, y1 = y0;
    double low = 100.0, high = 0.0;
    for (const auto& [key, cell] : cells) {
        x0 = std::min(x0, key.first);
        x1 = std::max(x1, key.first);
        y0 = std::min(y0, key.second);
        y1 = std::max(y1, key.second);
        low = std::min(low, cell.mean());
        high = std::max(high, cell.mean());
    }
    const int mapRight = RIGHT - 70;
    const int inset = 10;
    // Leaves a 10 px margin inside the frame. An axis whose values are all equal puts every point
    // at its centre.
    auto xOf = [&](double v) {
        return x1 > x0 ? LEFT + inset +
                             static_cast<int>(
                                 std::lround((v - x0) / (x1 - x0) * (mapRight - LEFT - 2 * inset)))
                       : (LEFT + mapRight) / 2;
    };
    auto yOf = [&](double v) {
        return y1 > y0 ? BOTTOM - inset -
                             static_cast<int>(
                                 std::lround((v - y0) / (y1 - y0) * (BOTTOM - TOP - 2 * inset)))
                       : (TOP + BOTTOM) / 2;
    };
    for (double v : roundTicks(x0, x1)) {
        setColour(BLACK);
        line(xOf(v), BOTTOM, xOf(v), BOTTOM + 5);
        text(xOf(v), BOTTOM + 9, CENTER_TEXT, TOP_TEXT, 4, BLACK, number(v));
    }
    for (double v : roundTicks(y0, y1)) {
        setColour(BLACK);
        line(LEFT - 5, yOf(v), LEFT, yOf(v));
        text(LEFT - 9, yOf(v), RIGHT_TEXT, CENTER_TEXT, 4, BLACK, number(v));
    }
    for (const auto& [key, cell] : cells) {
        const int x = xOf(key.first);
        const int y = yOf(key.second);
        fill(x - 4, y - 4, x + 4, y + 4, rampColour(cell.mean(), low, high));
        setColour(BLACK);
        rectangle(x - 4, y - 4, x + 4, y + 4);
    }
    setColour(BLACK);
    rectangle(LEFT, TOP, mapRight, BOTTOM);
    text((LEFT + mapRight) / 2, BOTTOM + 32, CENTER_TEXT, TOP_TEXT, 5, BLACK, xName);
    text(LEFT - 9, TOP - 18, RIGHT_TEXT, CENTER_TEXT, 5, BLACK, yName);
    rampKey(low, high);
}

}  // namespace

// Fixes the figure name for the title and the key before drawing.
bool drawSweepPlot(const std::string& path, const std::vector<int>& varied,
                   const std::vector<PlotRow>& rows, const std::string& figure) {
    plottedFigure = figure;
    // Reuses an open surface; a failure to open one is reported before anything is drawn.
    if (!graphicsModeOpen() && openGraphicsMode() != 0) {
        std::fprintf(stderr, "dorv-batch: no drawing surface for %s\n", path.c_str());
        return false;
    }
    setViewport(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, true);
    setBackgroundColour(WHITE);
    clearDevice();
    // at() throws when no parameter is varied; with two or more, the first two are used.
    const std::string xName = parameterName(varied.at(0));
    if (varied.size() == 1) {
        std::map<double, Cell> cells;
        for (const PlotRow& row : rows) {
            // Rows with the same value, such as repeated tests, merge into one cell.
            Cell& cell = cells[row.value[varied[0]]];
            cell.sum += row.averageCorrect;
            // Each row adds its own variance plus its squared mean, which is what Cell::spread
            // pools.
            cell.squares += row.sdCorrect * row.sdCorrect +
                            double{row.averageCorrect} * double{row.averageCorrect};
            ++cell.count;
        }
        text(SCREEN_WIDTH / 2, 22, CENTER_TEXT, CENTER_TEXT, 6, BLACK,
             plottedFigure + " (%) over " + xName);
        if (!cells.empty()) lines(xName, cells);
        setColour(BLACK);
        rectangle(LEFT, TOP, RIGHT, BOTTOM);
    } else {
        const std::string yName = parameterName(varied.at(1));
        std::map<std::pair<double, double>, Cell> cells;
        for (const PlotRow& row : rows) {
            // Only means are used in two dimensions, so the squares stay unset here.
            Cell& cell = cells[{row.value[varied[0]], row.value[varied[1]]}];
            cell.sum += row.averageCorrect;
            ++cell.count;
        }
        text(SCREEN_WIDTH / 2, 22, CENTER_TEXT, CENTER_TEXT, 6, BLACK,
             plottedFigure + " (%) over " + xName + " and " + yName);
        // A grid gives a few values on each axis; random draws many, placed by value.
        std::set<double> xs;
        std::set<double> ys;
        for (const auto& [key, cell] : cells) {
            xs.insert(key.first);
            ys.insert(key.second);
        }
        // More than 16 distinct values on either axis would make grid cells too thin, so the
        // points are placed by value instead.
        if (xs.size() > 16 || ys.size() > 16) {
            scatter(xName, yName, cells);
        } else if (!cells.empty()) {
            heatMap(xName, yName, cells);
        }
    }
    return savePicture(path);
}

// Captures the whole screen, encoded into bytes, and writes them. Failing to encode is reported as
// a write error on the path; the result of saving decides the return value.
bool savePicture(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!encodeScreenshot(bytes)) {
        reportFileError(FILE_WRITE_ERROR, path);
        return false;
    }
    return saveBinaryFile(path, bytes) == 0;
}
