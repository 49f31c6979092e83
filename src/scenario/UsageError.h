// A usage error: what is wrong, for standard error, before any press.
#pragma once

#include <string>
#include <utility>

namespace tavo::scenario {

class UsageError {
  public:
    explicit UsageError(std::string message) : m_message(std::move(message)) {}
    [[nodiscard]] const std::string& message() const { return m_message; }

  private:
    std::string m_message;
};

}  // namespace tavo::scenario
