#pragma once
// Objects by ProgID. A component is a shared library beside the program that
// exports three C entries:
//   QuillonCreateObject(const char* progId) -> IObject* (nullptr when unknown)
//   DllRegisterServer()   -> int, 0 on success: records the library's ProgIDs
//   DllUnregisterServer() -> int, 0 on success: removes them again
// Registration lives in the object registry file (objectRegistryPath()):
// an INI file whose [Objects] section maps each ProgID to a library path.
// Only pure virtual interfaces cross the boundary (Components.h); each
// createObject call gives a fresh object, owned by the caller. A component
// library, once loaded, is never unloaded again: its objects, its
// library-wide settings and the Qt modules it pulls in stay for the run.

#include <QString>
#include <memory>

// Interfaces that cross a library boundary keep default visibility, so that
// their type information is the same on both sides of dynamic_cast.
#define QUILLON_INTERFACE __attribute__((visibility("default")))

// Exported entries of a component library.
#define QUILLON_COMPONENT_ENTRY extern "C" __attribute__((visibility("default")))

namespace quillon {

class Prompter;

class QUILLON_INTERFACE IObject {
public:
    virtual ~IObject() = default;
};

// Where registrations are recorded: $QUILLON_REGISTRY when set, else
// Registry.ini in the installation folder.
QString objectRegistryPath();

// Records / removes a ProgID for a library path. Used by the components'
// registration entries. Return false when the registry cannot be written.
// A removed ProgID keeps its key with an empty value, which reads as absent.
bool registerProgId(const QString& progId, const QString& libraryPath);
bool unregisterProgId(const QString& progId);
QString libraryForProgId(const QString& progId);

// Path of the shared library that holds the given address (for a
// component's own registration entry).
QString libraryPathOf(const void* address);

// Code is loaded only from the program folder: the folder of the running
// executable, every symbolic link resolved. A library path qualifies when the
// file it names, once its links are resolved, lies directly in that folder.
QString componentFolder();
// The library path with its links resolved when it lies in the program
// folder (the file itself may be missing); empty when it lies anywhere else.
QString pathInComponentFolder(const QString& libraryPath);

// Loads the library registered for progId and creates a fresh object.
// Throws std::runtime_error ("ActiveX component can't create object") when
// the ProgID is not registered, the library does not load or has no such
// class. A registration that names a file outside the program folder is
// refused, the library not loaded: std::runtime_error
// "The registry entry for \"<ProgID>\" names \"<path>\", which is not in the
// program folder \"<folder>\": it is not loaded."
std::unique_ptr<IObject> createObjectRaw(const QString& progId);

template <class T>
std::unique_ptr<T> createObject(const QString& progId) {
    auto obj = createObjectRaw(progId);
    T* typed = dynamic_cast<T*>(obj.get());
    if (!typed) return nullptr;
    obj.release();
    return std::unique_ptr<T>(typed);
}

// Registers (command empty) or unregisters (command "U"/"u") one library,
// running its entry on a worker thread and waiting at most timeoutMs. Reports
// failures through the prompter, titled "Component Registration Process":
// a library outside the program folder is not loaded ("\"<path>\" is not in
// the program folder \"<folder>\": it is not loaded."), and an entry that
// reports failure (the registry could not be written) gives
// "Registration failed for <path>: its entry reported an error." (or
// "Unregistration failed ..."). Returns true when the entry ran to its end in
// time and succeeded. On a time-out the worker is left to finish on its own;
// the caller goes on.
bool RegUnReg(const QString& libraryPath, const QString& command, Prompter& prompter, int timeoutMs = 10000);

} // namespace quillon

// Symbol names of the component entries and their signatures.
#define QUILLON_CREATE_OBJECT_ENTRY "QuillonCreateObject"
#define QUILLON_REGISTER_ENTRY "DllRegisterServer"
#define QUILLON_UNREGISTER_ENTRY "DllUnregisterServer"

namespace quillon {
using CreateObjectEntry = IObject* (*)(const char* progId);
using RegistrationEntry = int (*)();
} // namespace quillon
