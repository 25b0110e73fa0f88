#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Why something could not be done, in the system's own words where it gave
// them ("No space left on device"), and the file it concerns. The edges (the
// status line, standard error) put the two into their sentences.
struct Failure
{
    QString reason;
    QString path;   // empty when no one file is concerned
};

// What a step that can fail gives back: its value, or the failure. Never
// dropped unread: a write whose failure nobody looks at is a loss reported
// as success.
template <typename T = void>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Failure failure) : m_state(std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T &value() const { return std::get<0>(m_state); }
    T &value() { return std::get<0>(m_state); }
    const T &operator*() const { return value(); }
    const T *operator->() const { return &value(); }
    const Failure &failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, Failure> m_state;
};

template <>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure; }
    explicit operator bool() const { return ok(); }
    const Failure &failure() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};

// The step was done.
inline Result<> Done() { return {}; }
