// Every fixed fact that ORVA states without a model, with its official source, in one place.
// Where the exact page of a source could not be confirmed, the address is the site's root
// rather than a guessed page.
#include "orva/knowledge/fixed_facts.hpp"

#include "orva/knowledge/knowledge_retriever.hpp"

namespace orva {

const std::map<int, std::string_view> KnowledgeRetriever::MALAYSIA_PRIME_MINISTERS{
    {1, "Tunku Abdul Rahman Putra Al-Haj"},    {2, "Tun Haji Abdul Razak bin Dato' Hussein"},
    {3, "Tun Hussein bin Dato' Onn"},          {4, "Tun Dr. Mahathir bin Mohamad"},
    {5, "Tun Abdullah bin Haji Ahmad Badawi"}, {6, "Dato' Sri Mohd Najib bin Tun Haji Abdul Razak"},
    {7, "Tun Dr. Mahathir bin Mohamad"},       {8, "Tan Sri Dato' Haji Muhyiddin bin Haji Mohd Yassin"},
    {9, "Dato' Sri Ismail Sabri bin Yaakob"},  {10, "Dato' Seri Anwar bin Ibrahim"},
};

const std::string_view KnowledgeRetriever::TENTH_PRIME_MINISTER_SHORT = "Anwar Ibrahim";

const std::vector<std::pair<std::string_view, int>> KnowledgeRetriever::ORDINALS{
    {"pertama", 1}, {"kedua", 2},   {"ketiga", 3},  {"keempat", 4},    {"kelima", 5},
    {"keenam", 6},  {"ketujuh", 7}, {"kelapan", 8}, {"kesembilan", 9}, {"kesepuluh", 10},
};

// Prime Minister's Office (site root for both: the exact pages could not be confirmed).
const std::string_view KnowledgeRetriever::PMO_URL = "https://www.pmo.gov.my/";
const std::string_view KnowledgeRetriever::FORMER_PM_URL = "https://www.pmo.gov.my/";

namespace fixed_facts {

const std::string_view PRIME_MINISTER_SOURCE_LABEL = "Pejabat Perdana Menteri Malaysia";

const std::string_view GOLD_TEXT =
    "XAU/USD ialah sebut harga emas berbanding dolar Amerika Syarikat. XAU merujuk kepada emas dan USD ialah "
    "dolar AS; angka pada carta biasanya dibaca sebagai jumlah USD bagi satu troy ounce emas. Jika XAU/USD naik, "
    "emas sedang mengukuh berbanding USD, dan jika ia turun, emas sedang melemah.\n\n"
    "Pada platform dagangan, XAU/USD mungkin ditawarkan sebagai spot, CFD atau produk derivatif lain\u2014jadi "
    "membeli posisi tidak semestinya bermaksud memiliki emas fizikal. Leveraj boleh membesarkan keuntungan dan "
    "juga kerugian; semak spesifikasi kontrak broker sebelum berdagang.";

// ISO's currency-codes page, then CME Group (site root: its gold futures FAQ page could not be
// confirmed).
const Source GOLD_SOURCE{"ISO 4217 dan CME Group",
                         "https://www.iso.org/iso-4217-currency-codes.html\nhttps://www.cmegroup.com/"};

const std::string_view SCHOOLS_HEAD = "Empat mazhab fiqh utama dalam Islam Sunni ialah:";

const std::array<School, 4> SCHOOLS{{
    {"Hanafi", "Abu Hanifah"},
    {"Maliki", "Malik bin Anas"},
    {"Syafie", "Muhammad bin Idris al-Syafie"},
    {"Hanbali", "Ahmad bin Hanbal"},
}};

const std::string_view SCHOOLS_NOTE =
    "Ini ialah mazhab fiqh atau kaedah memahami hukum, bukan empat agama atau empat aliran akidah yang berbeza.";

// Federal Territory Mufti Department (site root: the article's address could not be confirmed).
const Source SCHOOLS_SOURCE{"Jabatan Mufti Wilayah Persekutuan", "https://www.muftiwp.gov.my/"};

} // namespace fixed_facts
} // namespace orva
