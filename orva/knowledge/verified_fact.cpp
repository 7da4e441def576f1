/*
 * Answers a few questions from fixed data, with no network request. The question is folded once,
 * then tested for the gold symbol, the four schools, a numbered office-holder and finally the
 * tenth one; the first match wins. Each helper expects text that is already folded. A question
 * that matches nothing gives an absent result, and KnowledgeRetriever::lookup then goes on to the
 * encyclopedia.
 */
#include <string>

#include "orva/knowledge/fixed_facts.hpp"
#include "orva/knowledge/knowledge_retriever.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using text::Regex;

// The same sentence serves as model context and as direct answer, so the reply can be given word
// for word.
KnowledgeContext fact(std::string answer, std::string_view label, std::string_view url) {
    return KnowledgeContext{answer, std::string(label), std::string(url), answer};
}

bool asks_gold_symbol(std::string_view folded) {
    // "XAU/USD", "xau usd" and "XAUUSD" all read as one symbol once everything else is dropped.
    std::string letters;
    for (char c : folded) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            letters += c;
    }
    return letters.find("xauusd") != std::string::npos;
}

bool asks_four_schools(std::string_view folded) {
    // The word boundaries keep the 4 in "14" or "40" from counting as the number four.
    static const Regex four(R"(\b(?:4|empat|four)\b)");
    return text::contains(folded, "mazhab") && four.contains_match(folded);
}

std::string schools_answer() {
    std::string answer(fixed_facts::SCHOOLS_HEAD);
    // Incremented before use, so the list is numbered from 1 in the order of SCHOOLS.
    int number = 0;
    for (const auto &school : fixed_facts::SCHOOLS) {
        answer += "\n" + std::to_string(++number) + ". Mazhab " + std::string(school.name) +
                  " \u2014 diasaskan oleh Imam " + std::string(school.founder) + ".";
    }
    answer += "\n\n" + std::string(fixed_facts::SCHOOLS_NOTE);
    return answer;
}

// The ordinal a question about the office asks for: "ke-4", "ke 4", "ke4", or a Malay ordinal
// word; absent for anything else.
std::optional<int> asked_ordinal(std::string_view folded) {
    // The closing boundary makes "ke-11" fail rather than read as 1. The group can only hold 1 to
    // 10, so the stoi below cannot throw.
    static const Regex numbered(R"(\bke[- ]?(10|[1-9])\b)");
    if (const auto m = numbered.search(folded))
        return std::stoi(std::string((*m)[1]));
    // The order of the table decides, not the order in the question: if both "ketiga" and "kedua"
    // occur, the result is 2. A numeral such as "ke-4" has already taken precedence over any word.
    for (const auto &[word, number] : KnowledgeRetriever::ORDINALS) {
        if (text::contains(folded, word))
            return number;
    }
    return std::nullopt;
}

bool asks_tenth(std::string_view folded) {
    static const Regex tenth(R"(perdana menteri malaysia.*(?:ke|yang ke)[ -]*10)");
    if (text::contains(folded, "pmx") || tenth.contains_match(folded))
        return true;
    // Folded like the question, since a capitalised name would never be found in folded text.
    static const std::string short_name = text::fold(KnowledgeRetriever::TENTH_PRIME_MINISTER_SHORT);
    return text::contains(folded, short_name) &&
           (text::contains(folded, "ke berapa") || text::contains(folded, "keberapa") ||
            text::contains(folded, "nombor berapa"));
}

} // namespace

std::optional<KnowledgeContext> KnowledgeRetriever::verified_fact(std::string_view question) {
    const auto folded = text::fold(question);

    if (asks_gold_symbol(folded))
        return fact(std::string(fixed_facts::GOLD_TEXT), fixed_facts::GOLD_SOURCE.label, fixed_facts::GOLD_SOURCE.url);

    if (asks_four_schools(folded))
        return fact(schools_answer(), fixed_facts::SCHOOLS_SOURCE.label, fixed_facts::SCHOOLS_SOURCE.url);

    // This test comes before asks_tenth, so a question that names the office with an ordinal gets
    // that office-holder even if it also mentions "pmx". Without a recognised ordinal, control
    // falls through to the next test.
    if (text::contains(folded, "perdana menteri") && text::contains(folded, "malaysia")) {
        const auto ordinal = asked_ordinal(folded);
        if (ordinal && MALAYSIA_PRIME_MINISTERS.contains(*ordinal)) {
            return fact(std::string(MALAYSIA_PRIME_MINISTERS.at(*ordinal)) + " ialah Perdana Menteri Malaysia ke-" +
                            std::to_string(*ordinal) + ".",
                        fixed_facts::PRIME_MINISTER_SOURCE_LABEL, *ordinal == 10 ? PMO_URL : FORMER_PM_URL);
        }
    }

    if (asks_tenth(folded)) {
        const std::string name(MALAYSIA_PRIME_MINISTERS.at(10));
        // Not built with fact(), because the two texts differ here: the longer one, with the
        // swearing-in date, is context for a model, and the short sentence is the direct answer.
        return KnowledgeContext{
            "Pejabat Perdana Menteri Malaysia menyatakan bahawa " + name +
                " mengangkat sumpah sebagai Perdana Menteri Malaysia ke-10 pada 24 November 2022. Istilah PMX "
                "merujuk kepada Perdana Menteri Malaysia ke-10, iaitu " +
                std::string(TENTH_PRIME_MINISTER_SHORT) + ".",
            std::string(fixed_facts::PRIME_MINISTER_SOURCE_LABEL), std::string(PMO_URL),
            name + " ialah Perdana Menteri Malaysia ke-10, yang turut dirujuk sebagai PMX."};
    }
    return std::nullopt;
}

} // namespace orva
