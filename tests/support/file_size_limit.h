#pragma once

#include <sys/resource.h>

// While this lives, no file of the process can grow past `bytes`: writes beyond fail with EFBIG as
// they would on a full disk (and the signal that would end the process is ignored). Needs no
// privileges.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    [[nodiscard]] bool active() const { return m_active; }

private:
    rlimit m_saved {};
    void (*m_signal)(int) = nullptr;
    bool m_active = false;
};
