#pragma once

#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

// Reading replies of outside services, whose shape is never guaranteed: a member that is
// missing, or a parent of the wrong type, reads as null rather than throwing.
namespace orva::net {

template <class Json> const Json &member(const Json &object, const char *key) {
    static const Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// The member at the end of `keys`, one level per key.
template <class Json> const Json &member_at(const Json &object, std::initializer_list<const char *> keys) {
    const Json *here = &object;
    for (const char *key : keys)
        here = &member(*here, key);
    return *here;
}

// A value read as text: strings as they are, null as empty, anything else as its JSON form.
template <class Json> std::string as_text(const Json &value) {
    if (value.is_string())
        return value.template get<std::string>();
    if (value.is_null())
        return {};
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace orva::net
