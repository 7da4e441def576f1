#pragma once

#include <array>
#include <string_view>

// The fixed, verified facts that do not belong to KnowledgeRetriever's own constants. All of
// the data, those constants included, lives in fixed_facts.cpp.
namespace orva::fixed_facts {

struct Source {
    std::string_view label;
    std::string_view url; // one address per line
};

struct School {
    std::string_view name;
    std::string_view founder;
};

extern const std::string_view GOLD_TEXT;
extern const Source GOLD_SOURCE;

extern const std::string_view SCHOOLS_HEAD;
extern const std::array<School, 4> SCHOOLS; // in the customary order
extern const std::string_view SCHOOLS_NOTE;
extern const Source SCHOOLS_SOURCE;

extern const std::string_view PRIME_MINISTER_SOURCE_LABEL;

} // namespace orva::fixed_facts
