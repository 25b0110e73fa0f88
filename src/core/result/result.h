#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Why something could not be done: what failed, in words that name what it
// concerns ("/x/pass.csv cannot be written"; empty where the edge words it
// itself), the system's own reason where it gave one ("No space left on
// device"), and the file or address concerned. The edges (the status line,
// standard error, a dialog) make their sentences of these, with FailureText
// or words of their own, and add the program's name; nothing before them does.
struct Failure
{
    Failure(QString whatFailed, QString systemReason, QString concerned)
        : what(std::move(whatFailed)), reason(std::move(systemReason)), path(std::move(concerned))
    {
    }

    QString what;
    QString reason;   // empty when the system gave none
    QString path;     // empty when no one file or address is concerned
};

// "what: reason", or either alone.
inline QString FailureText(const Failure &failure)
{
    if (failure.what.isEmpty() || failure.reason.isEmpty())
        return failure.what + failure.reason;
    return failure.what + QLatin1String(": ") + failure.reason;
}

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
