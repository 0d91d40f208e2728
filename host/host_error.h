// The one error type of the CAD link: a failing host call, a cancelled user input and a quiet
// end of an output operation all travel as HostError, carrying the text to show.
#pragma once

#include <stdexcept>
#include <string>

namespace velsorn::host {

class HostError : public std::runtime_error {
public:
    enum class Kind {
        Failed,     // the call could not be carried out; the text says why
        Cancelled,  // the user pressed Escape, or Enter where a value was required
        Quiet,      // the operation ends without showing anything
    };

    explicit HostError(const std::string& text, Kind kind = Kind::Failed) : std::runtime_error(text), kind_(kind) {}

    Kind kind() const { return kind_; }
    bool cancelled() const { return kind_ == Kind::Cancelled; }
    bool quiet() const { return kind_ == Kind::Quiet; }

    static HostError Cancel() { return HostError(kCancelText, Kind::Cancelled); }

    // What the command line shows when an input is cancelled.
    static constexpr const char* kCancelText = "*キャンセル*";

private:
    Kind kind_;
};

}  // namespace velsorn::host
