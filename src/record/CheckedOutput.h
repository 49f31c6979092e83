// A standard stream watched for failed writes: what is written passes on to
// the stream's own buffer, and the first failure is kept with the system's
// reason, which is gone by the time the stream's state is looked at.
#pragma once

#include <ostream>
#include <streambuf>
#include <system_error>

namespace tavo::record {

class CheckedOutput final : public std::streambuf {
  public:
    explicit CheckedOutput(std::ostream& stream);
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    // The stream to write to.
    std::ostream& stream() { return m_checked; }
    // Flushes, then the first failure; empty when everything was written.
    std::error_code finish();

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

  private:
    void failed();

    std::ostream& m_stream;
    std::ostream m_checked;
    std::error_code m_failure;
};

}  // namespace tavo::record
