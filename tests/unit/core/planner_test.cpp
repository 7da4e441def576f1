/*
 * Checks the word test that tells a request to do something from a question about it. A question
 * opening beats an action word after it, but only as a whole word: "cara pasang zoom" is a
 * question, "caranya pasang zoom" a request.
 */
#include <gtest/gtest.h>

#include "orva/core/engine.hpp"

namespace {

TEST(ActionRequest, QuestionsAreNeverActionsAndActionWordsMustBeWholeWords) {
    struct Row {
        const char *text;
        bool action;
    };
    for (const auto &row :
         {Row{"pasang zoom", true}, Row{"  Tolong INSTALL vscode ", true}, Row{"muat turun fail itu", true},
          Row{"kemas kini windows", true}, Row{"cara pasang zoom", false}, Row{"apa itu zip", false},
          Row{"Bagaimana tukar wallpaper", false}, Row{"macam mana sambung wifi", false}, Row{"zipper rosak", false},
          Row{"buka notepad", false}, Row{"", false}, Row{"caranya pasang zoom", true}}) {
        EXPECT_EQ(orva::ORVACore::_looks_like_action_request(row.text), row.action) << row.text;
    }
}

} // namespace
