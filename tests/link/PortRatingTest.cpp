// The choice among several detected ports by how far the link comes up on each.
#include "link/PortDetect.h"

#include <gtest/gtest.h>

namespace kordan::link {
namespace {

// Each port reaches a score: 0 no session, 1 session, 2 adapter set up, 3 presence pulse.
class ScriptedSteps : public PortRatingSteps {
public:
    ScriptedSteps(ProgramState& s, std::vector<int> reach) : s_(s), reach_(std::move(reach)) {}
    bool doSession() override { return step(1); }
    bool doSetup() override { return step(2); }
    bool doReset() override { return step(3); }
    void endSession() override { ended.push_back(s_.PortIndex); }

    std::vector<std::pair<int, int>> calls; // (port, step)
    std::vector<int> ended;

private:
    bool step(int n) {
        calls.emplace_back(s_.PortIndex, n);
        return reach_.at(size_t(s_.PortIndex)) >= n;
    }
    ProgramState& s_;
    std::vector<int> reach_;
};

TEST(PortRating, BestScoreWinsAndTiesKeepTheFirst) {
    const struct {
        std::vector<int> reach;
        int32_t chosen;
    } cases[] = {
        {{1, 3}, 1},    // only the second has an adapter with a device: 3 to 1
        {{2, 2}, 0},    // both adapters set up, no device on either
        {{0, 0}, 0},    // no session anywhere
        {{3, 2, 3}, 0}, // a later port must score strictly higher
        {{0, 1, 2}, 2}, {{2, 0, 3, 1}, 2},
    };
    for (const auto& c : cases) {
        ProgramState s;
        s.PortNames.clear();
        for (size_t i = 0; i < c.reach.size(); ++i)
            s.PortNames << QStringLiteral("COM%1").arg(i + 1);
        ScriptedSteps steps(s, c.reach);
        const PortRating r = choosePort(s, steps);
        SCOPED_TRACE(::testing::PrintToString(c.reach));
        EXPECT_EQ(r.index, c.chosen);
        EXPECT_EQ(s.PortIndex, c.chosen);
        EXPECT_EQ(r.scores, c.reach);
        // A step runs only after the one before it succeeded, and every session opened is
        // ended again.
        std::vector<std::pair<int, int>> calls;
        std::vector<int> ended;
        for (int i = 0; i < int(c.reach.size()); ++i) {
            for (int n = 1; n <= std::min(c.reach[size_t(i)] + 1, 3); ++n)
                calls.emplace_back(i, n);
            if (c.reach[size_t(i)] > 0)
                ended.push_back(i);
        }
        EXPECT_EQ(steps.calls, calls);
        EXPECT_EQ(steps.ended, ended);
    }
}

TEST(PortRating, NoChoiceNoRating) {
    ProgramState s;
    s.PortNames.clear();
    ScriptedSteps none(s, {});
    EXPECT_EQ(choosePort(s, none).index, -1);
    EXPECT_EQ(s.PortIndex, -1);

    s.PortNames = {"COM5"};
    ScriptedSteps one(s, {0});
    const PortRating r = choosePort(s, one);
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(s.PortIndex, 0);
    EXPECT_TRUE(one.calls.empty()); // a single port is taken as it is
    EXPECT_TRUE(r.scores.empty());
}

} // namespace
} // namespace kordan::link
