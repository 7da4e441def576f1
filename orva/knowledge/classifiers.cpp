/*
 * Judges a question by its wording alone, with fixed Malay and English word lists. Both tests fold
 * case first, which is why the patterns hold only lower-case words.
 */
#include "orva/knowledge/knowledge_retriever.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {

// Matches whole words anywhere in the question: "harga minyak" counts, "berharga" does not.
bool KnowledgeRetriever::needs_live_web(std::string_view question) {
    static const text::Regex live(R"(\b(?:terkini|semasa|hari ini|sekarang|latest|current|today|harga|price|)"
                                  R"(cuaca|weather|skor|score|keputusan semasa|versi terbaru)\b)");
    return live.contains_match(text::fold(question));
}

bool KnowledgeRetriever::looks_factual(std::string_view question) {
    static const text::Regex question_word(
        R"((?:siapa|siapakah|apa|apakah|bila|bilakah|di mana|dimanakah|berapa|berapakah|mengapa|kenapa|)"
        R"(bagaimana|adakah|benarkah|bolehkah|terangkan|jelaskan|huraikan|ceritakan|senaraikan|who|what|when|)"
        R"(where|which|why|how|is|are|can|explain|list)\b)");
    const auto folded = text::fold(question);
    // The word must open the question, hence the trim; "tolong jelaskan" counts only if a question
    // mark appears somewhere.
    return question_word.match_start(text::trim(folded)).has_value() || text::contains(question, "?");
}

} // namespace orva
