/*
 * Holds a PlatformFiles folder lock from construction until destruction.
 */
#include "FolderLock.h"

#include "PlatformFiles.h"

FolderLock::FolderLock(const std::string& path) : lock(PlatformFiles::LockFolder(path)) {}

FolderLock::~FolderLock() {
    PlatformFiles::UnlockFolder(lock);
}
