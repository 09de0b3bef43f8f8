// A fault in a content file: which file, where in it (a JSON pointer) and what was expected.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string pointer, std::string message)
        : std::runtime_error(file + ": " + (pointer.empty() ? "/" : pointer) + ": " + message),
          file_(std::move(file)),
          pointer_(std::move(pointer)),
          message_(std::move(message)) {}

    const std::string& file() const { return file_; }
    const std::string& pointer() const { return pointer_; }
    const std::string& message() const { return message_; }

private:
    std::string file_, pointer_, message_;
};

}  // namespace engine
