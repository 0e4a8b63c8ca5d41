/*
 * Tests ParseStartSeam, which reads a comma-separated list of key=value pairs into a StartRequest
 * and reports failures through an error string. Good inputs must set every named field and reset
 * the omitted ones to their defaults. Bad inputs must name the offending key in the error and
 * leave the request unchanged.
 */
#include "game/menus/start_seam.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/string_code.h"
#include "game/world/entities/held_item.h"
#include "game/world/progress/unlock_registry.h"

namespace {

// The request is reused across four parses, so each one also shows that parsing starts from the
// defaults rather than keeping values from the previous call.
TEST(StartSeam, ValidValuesFillTheRequest) {
    StartRequest r;
    std::string error;
    ASSERT_TRUE(
        ParseStartSeam("scenario=2,stage=3,character=2,difficulty=4,item=orsoline,boss=1", &r, &error))
        << error;
    EXPECT_EQ(r.scenario, 2);
    EXPECT_EQ(r.stage, 3);
    EXPECT_EQ(r.character, 2);
    EXPECT_EQ(r.difficulty, 4);
    EXPECT_EQ(r.item, StrCode("orsoline"));
    EXPECT_TRUE(r.atBoss);
    EXPECT_EQ(r.trainingSection, -1);

    // Scenario 2 and stage 3 from the first parse come back as 1, so the parser resets every field
    // and does not merge into what is already there.
    ASSERT_TRUE(ParseStartSeam("item=charm,training=2", &r, &error)) << error;
    EXPECT_EQ(r.scenario, 1) << "omitted fields take their defaults";
    EXPECT_EQ(r.stage, 1);
    EXPECT_EQ(r.difficulty, 1);
    EXPECT_EQ(r.item, kCharmItemCode);
    EXPECT_FALSE(r.atBoss);
    EXPECT_EQ(r.trainingSection, 2);

    // Stage 99 passes here only because a training section is also given; the same stage fails
    // without training, and in scenario 3, in the table below.
    ASSERT_TRUE(ParseStartSeam("scenario=2,stage=99,training=99", &r, &error)) << error;
    EXPECT_EQ(r.stage, 99) << "the boss rush of training";
    EXPECT_EQ(r.trainingSection, 99);

    ASSERT_TRUE(ParseStartSeam("", &r, &error)) << "an empty value starts the default run";
}

// Each entry pairs a bad input with the quoted key its error must contain, which covers bad
// numbers, ranges, unknown keys and a key with no value.
TEST(StartSeam, BadValuesNameTheirField) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"stage=9", "\"stage\""},
        {"stage=99", "\"stage\""},  // a boss rush only in training
        {"scenario=3,stage=99,training=99", "\"stage\""},
        {"scenario=3", "\"stage\""},  // scenario 3 holds no stage
        {"character=x", "\"character\""},
        {"character=3", "\"character\""},
        {"character=-1", "\"character\""},
        {"difficulty=5", "\"difficulty\""},
        {"item=sword", "\"item\""},
        {"colour=red", "\"colour\""},
        {"stage=", "\"stage\""},
        {"boss=2", "\"boss\""},
        {"training=a", "\"training\""},
        {"stage=1x", "\"stage\""},
        {"stage", "\"stage\""},
    };
    for (const auto& c : cases) {
        StartRequest r;
        // A sentinel stage that no input sets; if it is still 77 after a failed parse, nothing was
        // written.
        r.stage = 77;
        std::string error;
        EXPECT_FALSE(ParseStartSeam(c.text, &r, &error)) << c.text;
        EXPECT_NE(error.find(c.field), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(r.stage, 77) << c.text << ": the request is untouched";
    }
}

}  // namespace
