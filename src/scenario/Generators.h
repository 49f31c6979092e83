// Drawing the values of generated variables and of a step's repeat count,
// and the smaller values a failing case is tried with.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Scenario.h"

namespace tavo::scenario {

// One value to draw, with its bounds as they stand in this run: a
// generator's templates expanded, a repeat's count.
struct Draw {
    enum class Kind { Int, OneOf, Text, Repeat };
    std::string key;  // "NAME", or "NAME.2" for the second draw of NAME in a run
    Kind kind = Kind::Int;
    long long min = 0;  // Int and Repeat: the value; Text: the length in characters
    long long max = 0;
    std::vector<std::string> choices;  // OneOf
    Generator::Chars chars = Generator::Chars::Ascii;
};

struct Drawn {
    Draw draw;
    std::string value;  // UTF-8
};

// The random numbers of one run: the same seed gives the same numbers on
// every platform, as the explorer's seed promises the same runs.
class Random {
  public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    // Uniform in [min, max].
    long long between(long long min, long long max);

  private:
    std::uint64_t m_state;
};

// The seed of run `run` (from 1) of an exploration seeded with `seed`: each
// run can be drawn again on its own.
std::uint64_t RunSeed(std::uint64_t seed, std::size_t run);

// A whole number in decimal, the whole text and nothing else: a generator's
// bounds once expanded, or a value drawn for one.
std::optional<long long> WholeNumber(const std::string& text);

// The value shrinking aims at: the minimum, the first choice, the shortest
// text of the simplest character.
std::string Simplest(const Draw& draw);

// A value drawn at random; the bounds are drawn more often than the values
// between them, as faults gather there.
std::string RandomValue(const Draw& draw, Random& random);

// The given text made to fit the draw: an integer held to its bounds, a
// text cut or filled to its length; nothing when it cannot (a choice that
// is none of the choices, an integer that is not one).
std::optional<std::string> Fitted(const Draw& draw, const std::string& text);

// Values that are simpler than `value`, the simplest first: integers toward
// their minimum (the minimum, the last digits alone, then halfway, a quarter
// of the way, down to one less),
// texts shorter and of simpler characters, earlier choices.
std::vector<std::string> SmallerValues(const Draw& draw, const std::string& value);

// Every character code page 936 can encode, as the C runtime encodes it,
// from U+0020 (the control characters left out), as UTF-16 code units.
const std::vector<char16_t>& Cp936Characters();

// Where a run's values come from: the given ones where they fit (a data
// row's, or the case shrinking tries), then drawn at random when there is a
// random source, else the simplest. Every value taken is kept, in order.
class CaseValues {
  public:
    explicit CaseValues(std::map<std::string, std::string> given = {},
                        std::optional<std::uint64_t> seed = std::nullopt)
        : m_given(std::move(given)) {
        if (seed) m_random.emplace(*seed);
    }

    std::string take(const Draw& draw);
    [[nodiscard]] const std::vector<Drawn>& drawn() const { return m_drawn; }

  private:
    std::map<std::string, std::string> m_given;
    std::optional<Random> m_random;
    std::vector<Drawn> m_drawn;
};

}  // namespace tavo::scenario
