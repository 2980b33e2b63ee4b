#pragma once
// A form's event handlers by the names its description gives them, and the
// binding of an event to the handler it names. The table is a constant, so
// a form checks at compile time that every name its description gives is
// in it with the kind of its event (HasHandler in a static_assert); the
// binding itself then cannot fail for the form's own description.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace portolan::ui {

// The member function of `Form` that handles an event of type `Event` (a
// std::function): the same result and arguments.
template <typename Form, typename Event>
struct HandlerOfEvent;

template <typename Form, typename Result, typename... Args>
struct HandlerOfEvent<Form, std::function<Result(Args...)>> {
  using type = Result (Form::*)(Args...);
};

template <typename Form, typename Event>
using HandlerOf = typename HandlerOfEvent<Form, Event>::type;

// One handler: its name and the member function, one of `Members`.
template <typename... Members>
struct NamedHandler {
  std::string_view name;
  std::variant<Members...> handler;
};

// Whether `Member` is one of the kinds of a table's variant.
template <typename Member, typename Variant>
struct IsHandlerKind : std::false_type {};

template <typename Member, typename... Members>
struct IsHandlerKind<Member, std::variant<Members...>> : std::bool_constant<(std::is_same_v<Member, Members> || ...)> {};

// The member function of kind `Member` by that name; null where the table
// has none of that kind by that name (or none of that kind at all).
template <typename Member, typename Entry, std::size_t N>
constexpr const Member* FindHandler(const Entry (&table)[N], std::string_view name) {
  if constexpr (IsHandlerKind<Member, decltype(Entry::handler)>::value) {
    for (const Entry& entry : table) {
      if (const Member* member = std::get_if<Member>(&entry.handler); member != nullptr && entry.name == name) {
        return member;
      }
    }
  }
  return nullptr;
}

// Whether an event of type `Event` on `Form` can be bound to the name: an
// empty name binds nothing and always can.
template <typename Form, typename Event, typename Entry, std::size_t N>
constexpr bool HasHandler(const Entry (&table)[N], std::string_view name) {
  return name.empty() || FindHandler<HandlerOf<Form, Event>>(table, name) != nullptr;
}

// Sets `event` to call the handler of `form` by that name; an empty name
// leaves the event as it is. A name the table has no handler of the event's
// kind for is a fault of the program: std::logic_error.
template <typename Form, typename Entry, std::size_t N, typename Result, typename... Args>
void BindHandler(Form& form, const Entry (&table)[N], std::function<Result(Args...)>& event, std::string_view name) {
  if (name.empty()) {
    return;
  }
  using Member = Result (Form::*)(Args...);
  const Member* member = FindHandler<Member>(table, name);
  if (member == nullptr) {
    throw std::logic_error(std::string(form.Name()) + " has no handler " + std::string(name) + " of that kind");
  }
  event = [&form, m = *member](Args... args) { return (form.*m)(std::forward<Args>(args)...); };
}

}  // namespace portolan::ui
