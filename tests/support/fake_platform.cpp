/*
 * Hands a new fake to each Platform setter and keeps raw pointers, so tests can preset and inspect
 * them.
 */
#include "fake_platform.h"

#include <memory>

namespace {

template <typename T, typename Install> T *installFake(Install install)
{
    auto fake = std::make_unique<T>();
    // Taken before the move, which leaves `fake` null; the object itself stays at this address.
    T *handle = fake.get();
    install(std::move(fake));
    return handle;
}

} // namespace

FakePlatform::FakePlatform()
    : clipboard(installFake<FakeClipboard>(Platform::setClipboard))
    , urlLauncher(installFake<FakeUrlLauncher>(Platform::setUrlLauncher))
    , documentsDirectory(installFake<FakeDocumentsDirectory>(Platform::setDocumentsDirectory))
    , filePicker(installFake<FakeFilePicker>(Platform::setFilePicker))
    , shareSheet(installFake<FakeShareSheet>(Platform::setShareSheet))
{
}
