// Passing writes on and keeping errno of the first that fails.
#include "CheckedOutput.h"

#include <cerrno>
#include <ios>

namespace tavo::record {

CheckedOutput::CheckedOutput(std::ostream& stream) : m_stream(stream), m_checked(this) {}

std::error_code CheckedOutput::finish() {
    m_checked.flush();
    return m_failure;
}

void CheckedOutput::failed() {
    if (m_failure) return;
    // The C library sets errno where the write failed; a stream that failed
    // without one (a string stream, say) still has a failure to tell.
    m_failure = errno != 0 ? std::error_code(errno, std::generic_category())
                           : std::make_error_code(std::io_errc::stream);
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize CheckedOutput::xsputn(const char* bytes, std::streamsize count) {
    errno = 0;
    const std::streamsize written = m_stream.rdbuf()->sputn(bytes, count);
    if (written != count) failed();
    return written;
}

int CheckedOutput::sync() {
    errno = 0;
    if (m_stream.rdbuf()->pubsync() == 0) return 0;
    failed();
    return -1;
}

}  // namespace tavo::record
