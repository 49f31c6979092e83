// A request that the simulator refuses: the result code and the detail that
// names the problem. Thrown from deep inside an operation so that the open
// transaction rolls back and nothing changes.
#pragma once

#include <exception>
#include <string>

#include "ResultCodes.h"

namespace tavo::simulator {

class Refusal : public std::exception {
  public:
    Refusal(ResultCode code, std::string detail) : m_code(code), m_detail(std::move(detail)) {}
    [[nodiscard]] const char* what() const noexcept override { return m_detail.c_str(); }
    [[nodiscard]] ResultCode code() const { return m_code; }
    [[nodiscard]] const std::string& detail() const { return m_detail; }

  private:
    ResultCode m_code;
    std::string m_detail;
};

}  // namespace tavo::simulator
