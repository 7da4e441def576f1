// The answer cascade through the real HTTP stack: each source answering or failing in turn.
#include <functional>

#include "tests/integration/answer/answer_fixture.hpp"

namespace {

using orva::test::DEAD_ORIGIN;
using orva::test::messages_of;
using orva::test::WikipediaFake;
using Fault = orva::test::Fault;
using Json = nlohmann::json;

// Expected when no source gave an answer and the cloud did not fail for this line, which covers
// both a missing local server and an empty local reply.
const std::string FINAL_REPLY =
    "AI belum aktif. Sambungkan Google AI melalui pemboleh ubah GEMINI_API_KEY, atau pasang Ollama untuk mod "
    "lokal. Saya masih boleh mengawal fungsi PC yang dibenarkan. Taip \u2018bantuan\u2019 untuk senarai arahan. "
    "Rujuk README untuk langkah persediaan.";
// No model answered, and this line's cloud request had failed with `cloud_error`.
std::string cloud_failed_reply(const std::string &cloud_error) {
    // Only a space follows the error, so the text passed in must bring its own full stop.
    return "Google AI: " + cloud_error +
           " Model AI lokal tidak tersedia. Saya masih boleh mengawal fungsi PC yang dibenarkan. Taip "
           "\u2018bantuan\u2019 untuk senarai arahan.";
}
const std::string QUOTA_REPLY = cloud_failed_reply("Kuota Google AI telah dicapai. Cuba lagi kemudian.");
// Only the start and end of the Malay prompt are pinned, so its middle can be reworded without
// touching these tests. The end holds the system date, which must agree with the clock the fixture
// hands to the engine.
const std::string MALAY_SYSTEM_START = "system: Anda ialah ORVA, pembantu AI desktop peribadi.";
const std::string MALAY_SYSTEM_END = "enjin tindakan ORVA, bukan melalui jawapan model.\nTarikh sistem: 2026-03-14.";
// Expected when an English reference goes with the question; the next prompt is the one for an
// English question without any reference.
const std::string ENGLISH_CONTEXT_SYSTEM =
    "system: Answer accurately in plain English using only the supplied references. Give a complete explanation "
    "in 2 to 5 short paragraphs or a useful list. If the references are insufficient, say so instead of inventing "
    "facts.";
const std::string ENGLISH_PLAIN_SYSTEM =
    "system: Give an accurate and sufficiently complete answer in plain English. Use 2 to 5 short paragraphs or a "
    "useful list for explanations. Define important terms, include relevant caveats, and do not invent facts. If "
    "unsure, clearly state what cannot be verified.";
const std::string QUERY_SYSTEM = "system: Translate the Malay question into a concise English Wikipedia search "
                                 "query. Output only the query, with spaces.";

// Shared by the article served and the prompt expected, so the two cannot drift apart.
const std::string FOUNDER_EXTRACT = "Parameswara was the last Raja of Singapura. He founded Malacca around 1400.";
// The snippet carries markup as a search result does, while the prompt is expected to use the
// extract. The page number 501 returns in the source link as "/?curid=501".
const WikipediaFake::Article FOUNDER_ARTICLE{"Parameswara (king)", "founder of <b>Malacca</b>", 501, FOUNDER_EXTRACT};

bool is_malay_system(const std::string &message) {
    return message.starts_with(MALAY_SYSTEM_START) && message.ends_with(MALAY_SYSTEM_END);
}

// Adds nothing to the fixture, but gives these tests their own suite name and the table's
// callbacks a type to take.
class Cascade : public orva::test::AnswerFixture {};

// One line through the cascade. The callbacks receive the running test, so the shared table holds
// no state of its own.
struct Path {
    const char *name;
    // Must call start(), because SetUp leaves the engine pointer empty and the test uses it
    // straight afterwards.
    std::function<void(Cascade &)> arrange;
    std::string question;
    std::function<std::string(Cascade &)> reply; // computed, as it may name a fake's origin
    const char *provider;
    std::function<void(Cascade &)> check; // what each service received
};

// The fake local model picks its reply by num_predict, which tells the kinds of chat apart: 32
// makes a search query, 220 answers from references, 240 answers without them and 260 answers a
// follow-up. A number missing from a row's map gets HTTP 500, so a chat of the wrong kind cannot
// pass unnoticed as a good answer.
const std::vector<Path> &paths() {
    static const std::vector<Path> rows = {
        {"CloudAnswersUnchanged",
         [](Cascade &t) {
             t.set_key();
             // The source pair is address first, then title; the expected reply lists the title
             // first.
             t.gemini.reply({{"Kuala Lumpur ialah ibu negara.", {{"https://a.example/kl", "KL"}}}});
             t.start();
         },
         "apakah ibu negara Malaysia?",
         [](Cascade &) {
             return std::string("Kuala Lumpur ialah ibu negara.\n\nSumber Google:\n- KL: https://a.example/kl");
         },
         "google",
         [](Cascade &t) {
             // A cloud answer ends the cascade: one request, with no local chat and no
             // translation.
             EXPECT_EQ(t.gemini.requests().size(), 1u);
             EXPECT_TRUE(t.chat_bodies().empty());
             EXPECT_TRUE(t.translate.requests().empty());
         }},
        {"CloudQuotaThenLocalWithoutRetrievalForAComparison",
         [](Cascade &t) {
             t.set_key();
             t.gemini.misbehave(Fault::Status, 429);
             // The question is asked with a question mark but the key has none. The fake matches
             // texts exactly, so this row also proves that the mark is removed before translating.
             t.translations({{"Apakah perbezaan antara RAM dan ROM", "What is the difference between RAM and ROM?"},
                             {"RAM is volatile; ROM is not.", "RAM tidak kekal; ROM kekal."}});
             t.chats_answer({{240, "RAM is volatile; ROM is not."}});
             t.start();
         },
         "Apakah perbezaan antara RAM dan ROM?", [](Cascade &) { return std::string("RAM tidak kekal; ROM kekal."); },
         "ollama_fallback",
         [](Cascade &t) {
             const auto chats = t.chat_bodies();
             ASSERT_EQ(chats.size(), 1u);
             EXPECT_EQ(
                 messages_of(chats[0]),
                 (std::vector<std::string>{ENGLISH_PLAIN_SYSTEM, "user: What is the difference between RAM and ROM?"}));
             // A comparison goes straight to the model, so neither the English encyclopedia nor
             // the web is searched.
             EXPECT_TRUE(t.en.requests().empty());
             EXPECT_TRUE(t.web.requests().empty());
             // The local answer does not wipe the cloud's error; it stays readable after the line.
             EXPECT_FALSE(t.core->last_google_error().empty());
         }},
        {"AskedInEnglishStaysEnglish",
         [](Cascade &t) {
             t.translations({{"bandingkan RAM dan ROM in english", "compare RAM and ROM in english"}});
             t.chats_answer({{240, "RAM is volatile."}});
             t.start();
         },
         "bandingkan RAM dan ROM in english", [](Cascade &) { return std::string("RAM is volatile."); }, "ollama",
         [](Cascade &t) { EXPECT_EQ(t.translated().size(), 1u); }},
        {"CloudFailsAndNoLocalServer",
         [](Cascade &t) {
             t.set_key();
             t.gemini.misbehave(Fault::Status, 429);
             // Empty braces make a null JSON value here, which start() turns into an object when
             // it assigns the first key.
             t.start({}, DEAD_ORIGIN);
         },
         "apakah ibu negara Malaysia?", [](Cascade &) { return QUOTA_REPLY; }, "google_error",
         [](Cascade &t) { EXPECT_EQ(t.gemini.requests().size(), 1u); }},
        // The transport's own words get the full stop they lack.
        {"CloudUnreadableAndNoLocalServer",
         [](Cascade &t) {
             t.set_key();
             t.gemini.misbehave(Fault::Malformed);
             t.start({}, DEAD_ORIGIN);
         },
         "apakah ibu negara Malaysia?",
         [](Cascade &) { return cloud_failed_reply("Google AI tidak dapat dihubungi: jawapan bukan JSON yang sah."); },
         "google_error", [](Cascade &) {}},
        {"NoKeyAndNoLocalServer", [](Cascade &t) { t.start({}, DEAD_ORIGIN); }, "apakah ibu negara Malaysia?",
         [](Cascade &) { return FINAL_REPLY; }, "none",
         [](Cascade &t) {
             // Without a key the cloud is never contacted, and without a local server no
             // translation is attempted either.
             EXPECT_TRUE(t.gemini.requests().empty());
             EXPECT_TRUE(t.translate.requests().empty());
         }},
        {"EnglishEncyclopediaTranslatedBothWays",
         [](Cascade &t) {
             // Both directions are needed: the question goes to English for the search and the
             // prompt, and the model's answer comes back to Malay.
             t.translations({{"siapakah pengasas Melaka", "Who founded Malacca?"},
                             {"Parameswara founded Malacca.", "Parameswara mengasaskan Melaka."}});
             t.en.articles({FOUNDER_ARTICLE});
             t.chats_answer({{220, "Parameswara founded Malacca."}});
             t.start();
         },
         "siapakah pengasas Melaka",
         [](Cascade &t) {
             return "Parameswara mengasaskan Melaka.\n\nSumber: Wikipedia English \u2014 Parameswara (king)\n" +
                    t.en.origin() + "/?curid=501";
         },
         "ollama",
         [](Cascade &t) {
             // The search is shortened: "Who founded Malacca?" loses its question word and mark
             // and is put in lower case.
             EXPECT_EQ(Cascade::searches(t.en), std::vector<std::string>{"founded malacca"});
             // A hit in the English edition is enough, so the Malay edition and the web are left
             // alone.
             EXPECT_TRUE(t.ms.requests().empty());
             EXPECT_TRUE(t.web.requests().empty());
             const auto chats = t.chat_bodies();
             ASSERT_EQ(chats.size(), 1u);
             EXPECT_EQ(chats[0]["options"]["num_predict"], 220);
             // The prompt has the full translated question, not the shortened search terms, and
             // names the article before its extract.
             EXPECT_EQ(messages_of(chats[0]),
                       (std::vector<std::string>{ENGLISH_CONTEXT_SYSTEM,
                                                 "user: REFERENCE:\nParameswara (king): " + FOUNDER_EXTRACT +
                                                     "\n\nQUESTION:\nWho founded Malacca?"}));
             EXPECT_EQ(t.translated(), (std::vector<std::string>{"ms>en:siapakah pengasas Melaka",
                                                                 "en>ms:Parameswara founded Malacca."}));
         }},
        {"MalayEncyclopediaWithTheDatedMalayPrompt",
         [](Cascade &t) {
             // Only the Malay edition has an article and no translation is known, so the line must
             // get past the English edition first.
             t.ms.articles({{"Kesultanan Melayu Melaka", "Melaka", 77, "Kesultanan Melaka diasaskan pada 1400."}});
             t.chats_answer({{220, "Ia diasaskan sekitar 1400."}});
             t.start();
         },
         "siapakah pengasas Kesultanan Melaka",
         [](Cascade &t) {
             return "Ia diasaskan sekitar 1400.\n\nSumber: Wikipedia Bahasa Melayu \u2014 Kesultanan Melayu Melaka\n" +
                    t.ms.origin() + "/?curid=77";
         },
         "ollama",
         [](Cascade &t) {
             // Translation failed, so the query-making chat ran first; it failed too.
             EXPECT_EQ(Cascade::searches(t.en), std::vector<std::string>{"siapakah pengasas kesultanan melaka"});
             // Both editions receive the same Malay words, in lower case, because no English query
             // could be made.
             EXPECT_EQ(Cascade::searches(t.ms), std::vector<std::string>{"siapakah pengasas kesultanan melaka"});
             const auto chats = t.chat_bodies();
             ASSERT_EQ(chats.size(), 2u);
             EXPECT_EQ(chats[0]["options"]["num_predict"], 32);
             EXPECT_EQ(messages_of(chats[0]),
                       (std::vector<std::string>{QUERY_SYSTEM, "user: siapakah pengasas Kesultanan Melaka"}));
             const auto sent = messages_of(chats[1]);
             ASSERT_EQ(sent.size(), 2u);
             EXPECT_TRUE(is_malay_system(sent[0])) << sent[0];
             // A Malay reference brings the Malay prompt and the question as typed, and the answer
             // needs no translation back.
             EXPECT_EQ(sent[1], "user: KONTEKS RUJUKAN:\nKesultanan Melayu Melaka: Kesultanan Melaka diasaskan pada "
                                "1400.\n\nSOALAN:\nsiapakah pengasas Kesultanan Melaka");
         }},
        {"QueryMadeByTheLocalModelWhenTranslationFails",
         [](Cascade &t) {
             t.en.articles({FOUNDER_ARTICLE});
             // The query comes back with a space, quotes, an underscore and a line break around or
             // inside it. The search below must be the bare words "malacca founder".
             t.chats_answer({{32, " \"Malacca_founder\"\n"}, {220, "Parameswara founded Malacca."}});
             t.start();
         },
         "siapakah pengasas Melaka",
         [](Cascade &t) {
             // The translation back failed too: the English answer is kept.
             return "Parameswara founded Malacca.\n\nSumber: Wikipedia English \u2014 Parameswara (king)\n" +
                    t.en.origin() + "/?curid=501";
         },
         "ollama",
         [](Cascade &t) {
             EXPECT_EQ(Cascade::searches(t.en), std::vector<std::string>{"malacca founder"});
             const auto chats = t.chat_bodies();
             ASSERT_EQ(chats.size(), 2u);
             // The model question stays the Malay one.
             EXPECT_TRUE(messages_of(chats[1])[1].ends_with("QUESTION:\nsiapakah pengasas Melaka"));
         }},
        {"TimeSensitiveAsksTheWebFirstInEnglish",
         [](Cascade &t) {
             t.translations({{"berapa harga emas hari ini", "how much is the gold price today"}});
             t.web.items({{"Gold price", "https://g.example/gold", "The gold price today is 400 per gram"}});
             t.chats_answer({{220, "Harga emas ialah 400 segram."}});
             t.start();
         },
         "berapa harga emas hari ini",
         [](Cascade &) {
             return std::string("Harga emas ialah 400 segram.\n\nSumber: Gold price\nhttps://g.example/gold");
         },
         "ollama",
         [](Cascade &t) {
             // The web gets the whole translated question, unlike the encyclopedia, which gets
             // shortened terms.
             EXPECT_EQ(t.web_queries(), std::vector<std::string>{"how much is the gold price today"});
             EXPECT_TRUE(t.en.requests().empty());
             // With a web reference the model is given the Malay prompt and the original question
             // even though a translation exists. Using at() makes a missing chat throw instead of
             // reading past the end.
             const auto sent = messages_of(t.chat_bodies().at(0));
             EXPECT_TRUE(is_malay_system(sent.at(0)));
             EXPECT_EQ(sent.at(1), "user: KONTEKS RUJUKAN:\nGold price: The gold price today is 400 per gram"
                                   "\n\nSOALAN:\nberapa harga emas hari ini");
         }},
        {"TimeSensitiveWithNoSourceAsksTheWebTwice",
         [](Cascade &t) {
             t.translations({{"berapa harga emas hari ini", "how much is the gold price today"},
                             {"Unknown.", "Tidak diketahui."}});
             // Only the chat without references is answered, since every lookup comes back empty.
             t.chats_answer({{240, "Unknown."}});
             t.start();
         },
         "berapa harga emas hari ini", [](Cascade &) { return std::string("Tidak diketahui."); }, "ollama",
         [](Cascade &t) {
             // The first web search finds nothing, and after the encyclopedias the web is asked
             // once more with the same words. The lists are kept per service, so the order between
             // services is not checked here.
             EXPECT_EQ(t.web_queries(), (std::vector<std::string>{"how much is the gold price today",
                                                                  "how much is the gold price today"}));
             // Only the leading "how" is dropped, so "much" stays. The Malay edition gets the
             // Malay question instead.
             EXPECT_EQ(Cascade::searches(t.en), std::vector<std::string>{"much is the gold price today"});
             EXPECT_EQ(Cascade::searches(t.ms), std::vector<std::string>{"berapa harga emas hari ini"});
             EXPECT_EQ(messages_of(t.chat_bodies().at(0)),
                       (std::vector<std::string>{ENGLISH_PLAIN_SYSTEM, "user: how much is the gold price today"}));
         }},
        {"DirectAnswerFromEnglishNeedsNoModel",
         [](Cascade &t) {
             // Only the first sentence of the extract is known to the translator, so sending both
             // sentences would fail and the reply would not match.
             t.translations(
                 {{"apakah fotosintesis", "What is photosynthesis?"},
                  {"Photosynthesis is how plants make food.", "Fotosintesis ialah cara tumbuhan membuat makanan."}});
             t.en.articles({{"Photosynthesis", "photosynthesis", 24544,
                             "Photosynthesis is how plants make food. It needs light."}});
             t.start();
         },
         "apakah fotosintesis",
         [](Cascade &t) {
             return "Fotosintesis ialah cara tumbuhan membuat makanan.\n\nSumber: Wikipedia English \u2014 "
                    "Photosynthesis\n" +
                    t.en.origin() + "/?curid=24544";
         },
         "ollama", [](Cascade &t) { EXPECT_TRUE(t.chat_bodies().empty()); }},
        {"LocalChatFailsAfterTheCloudFailed",
         [](Cascade &t) {
             t.set_key();
             t.gemini.misbehave(Fault::Status, 429);
             // An empty map makes every chat fail with HTTP 500 while the server itself still
             // responds, so the reply speaks of a lost connection rather than a missing model.
             t.chats_answer({});
             t.start();
         },
         "ceritakan sesuatu yang lucu",
         [](Cascade &t) {
             // The error is read from the engine after the line was handled, which works because
             // the test computes the expected reply last. It must end with a full stop, as the
             // next sentence is joined with only a space.
             const auto cloud = t.core->last_google_error();
             EXPECT_TRUE(cloud.ends_with(".")) << cloud;
             return "Model AI lokal terputus (Ollama HTTP 500). Google AI: " + cloud +
                    " Arahan PC masih boleh digunakan.";
         },
         "ollama_fallback", [](Cascade &) {}},
        {"EmptyLocalReplyGivesTheFinalReply",
         [](Cascade &t) {
             // The chat succeeds with HTTP 200 but has no text. That counts as no answer, yet the
             // provider remains "ollama".
             t.chats_answer({{240, ""}});
             t.start();
         },
         "ceritakan sesuatu yang lucu", [](Cascade &) { return FINAL_REPLY; }, "ollama", [](Cascade &) {}},
        {"CloudQuotaAndAnEmptyLocalReply",
         [](Cascade &t) {
             t.set_key();
             t.gemini.misbehave(Fault::Status, 429);
             // The same empty reply after a cloud failure must report that failure instead of the
             // general advice.
             t.chats_answer({{240, ""}});
             t.start();
         },
         "ceritakan sesuatu yang lucu", [](Cascade &) { return QUOTA_REPLY; }, "ollama_fallback", [](Cascade &) {}},
    };
    return rows;
}

// Googletest finds this by argument-dependent lookup and prints the row's name on failure;
// otherwise it would dump the bytes of the struct.
void PrintTo(const Path &path, std::ostream *out) {
    *out << path.name;
}

class CascadePaths : public Cascade, public testing::WithParamInterface<Path> {};

// The order matters: arrange builds the engine, and the expected reply is computed only after the
// line is handled, since it may read the engine's last error.
TEST_P(CascadePaths, ReplyRequestsAndProvider) {
    const auto &row = GetParam();
    row.arrange(*this);
    const std::string reply = core->handle(row.question);
    EXPECT_EQ(reply, row.reply(*this));
    row.check(*this);
    EXPECT_EQ(core->ai_provider(), row.provider);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Answer, CascadePaths, testing::ValuesIn(paths()),
                         [](const testing::TestParamInfo<Path> &info) { return std::string(info.param.name); });

TEST_F(Cascade, FollowUpSendsTheLastTurnsOnlyWhenThereAreSome) {
    // The reply for 240 is a decoy: it would come back if the line were not taken as a follow-up.
    chats_answer({{260, "Ia menyimpan data sementara."}, {240, "Tiada konteks."}});
    start();
    // Four rounds store eight messages, two more than are sent, so "soalan 0" and its answer must
    // drop out. The answers have 1300 characters so that shortening to 1200 shows.
    for (int i = 0; i < 4; ++i) {
        core->store().add_message("user", "soalan " + std::to_string(i));
        core->store().add_message("assistant", std::string(1300, 'a'));
    }
    EXPECT_EQ(core->handle("terangkan lagi"), "Ia menyimpan data sementara.");
    auto chats = chat_bodies();
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0]["options"]["num_predict"], 260);
    const auto sent = messages_of(chats[0]);
    ASSERT_EQ(sent.size(), 8u); // system, six earlier turns, the question
    EXPECT_TRUE(is_malay_system(sent[0]));
    EXPECT_EQ(sent[1], "user: soalan 1");
    EXPECT_EQ(sent[2], "assistant: " + std::string(1200, 'a'));
    // The question stands once, at the end, after the six stored turns.
    EXPECT_EQ(sent[7], "user: terangkan lagi");
    EXPECT_TRUE(en.requests().empty());
    EXPECT_TRUE(translate.requests().empty());
}

TEST_F(Cascade, SameWordsWithAnEmptyStoreAreNoFollowUp) {
    chats_answer({{240, "Tiada konteks."}});
    start();
    EXPECT_EQ(core->handle("terangkan lagi"), "Tiada konteks.");
    // 240 instead of 260 shows that the wording alone does not make a follow-up. Only the last
    // chat is examined, so an earlier query-making chat would not matter.
    EXPECT_EQ(chat_bodies().back()["options"]["num_predict"], 240);
}

TEST_F(Cascade, ACloudSuccessClearsTheLastErrorAndTheKeyLeaksNowhere) {
    set_key();
    chats_answer({{240, "Jawapan tempatan."}});
    start();
    gemini.misbehave(Fault::Status, 429);
    core->handle("ceritakan sesuatu yang lucu");
    EXPECT_EQ(core->ai_provider(), "ollama_fallback");
    // The fault is lifted on the same engine, so the second line shows that one failure does not
    // stop later lines from asking the cloud.
    gemini.behave();
    gemini.reply_text("Jawapan awan.");
    EXPECT_EQ(core->handle("ceritakan sesuatu yang lucu"), "Jawapan awan.");
    EXPECT_EQ(core->last_google_error(), "");
    EXPECT_EQ(core->ai_provider(), "google");
    // The stored messages are searched too, because text kept there can be sent again as earlier
    // turns.
    for (const auto &row : core->store().recent_messages(100))
        EXPECT_EQ(row.content.find(orva::test::API_KEY), std::string::npos);
}

// An earlier line's cloud failure is no news for a line that never asked the cloud.
TEST_F(Cascade, OnlyThisLinesCloudFailureReplacesTheFinalReply) {
    set_key();
    gemini.misbehave(Fault::Status, 429);
    start({}, DEAD_ORIGIN);
    EXPECT_EQ(core->handle("apakah ibu negara Malaysia?"), QUOTA_REPLY);
    // The key is removed while the engine is running, and the next line already goes without the
    // cloud, so the key is not fixed at the start.
    env.set("GEMINI_API_KEY", std::nullopt);
    EXPECT_EQ(core->handle("apakah ibu negara Malaysia?"), FINAL_REPLY);
    // The old error is still held, so the choice of reply cannot rest on that text being empty.
    EXPECT_FALSE(core->last_google_error().empty());
    EXPECT_EQ(gemini.requests().size(), 1u);
}

TEST_F(Cascade, WarmAndOnline) {
    start();
    EXPECT_EQ(core->warm_ai(), "ollama");
    EXPECT_TRUE(core->ai_online());
    set_key();
    EXPECT_EQ(core->warm_ai(), "google");
    EXPECT_TRUE(ollama.requests().size() >= 1u);
    // Counted after the first warming with a key, so that the next one must leave the number
    // unchanged.
    const auto seen_before = ollama.requests().size();
    EXPECT_EQ(core->warm_ai(), "google");
    EXPECT_EQ(ollama.requests().size(), seen_before); // the local model is not warmed with a key
}

TEST_F(Cascade, NothingToWarmWithoutKeyOrServer) {
    start({}, DEAD_ORIGIN);
    EXPECT_EQ(core->warm_ai(), "none");
    // Being online takes a key or a reachable local server, and here there is neither.
    EXPECT_FALSE(core->ai_online());
}

} // namespace

namespace {

// A hung or dribbling local server costs the line its short probe, not the chat's two minutes.
TEST_F(Cascade, AMisbehavingLocalServerIsPassedByWithinItsProbe) {
    for (const auto fault : {Fault::NeverAnswer, Fault::SlowDrip, Fault::Reset}) {
        SCOPED_TRACE(static_cast<int>(fault));
        ollama.misbehave(fault);
        // Builds a new engine for each fault, so nothing remembered from the previous round can
        // shorten or change this one.
        start();
        std::string reply;
        const auto took = orva::test::time_of([&] { reply = core->handle("ceritakan sesuatu yang lucu"); });
        // A server that fails its probe is treated as absent, which gives the general reply. The
        // message about a lost connection belongs to a server that passed the probe and then
        // failed the chat.
        EXPECT_EQ(reply, FINAL_REPLY);
        EXPECT_LT(took, std::chrono::milliseconds(1000) + orva::test::MARGIN);
        EXPECT_EQ(core->ai_provider(), "none");
    }
}

} // namespace
