#include "Objects.h"

#include "IniFile.h"
#include "Installation.h"
#include "Seams.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <condition_variable>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace quillon {

namespace {

const QString kObjectsSection = QStringLiteral("Objects");
const char* const kCannotCreate = "ActiveX component can't create object";

// A component library, once loaded, stays for the rest of the run: objects
// it made may live anywhere in the program, a registration worker may still
// run in it, and unloading it would take the Qt modules it pulled in along
// with it. Registration therefore never releases a library either.
void keepLoaded(QLibrary& library) {
    library.setLoadHints(library.loadHints() | QLibrary::PreventUnloadHint);
}

// A library by its resolved path (in the program folder, checked by the
// caller); the same library object for every later request.
QLibrary* loadedLibrary(const QString& canonical) {
    static std::mutex mutex;
    // Never destroyed, as the libraries are never unloaded: a list destroyed
    // at exit would leave its libraries unreferenced (and reported as leaks).
    static QList<QLibrary*>* const libraries = new QList<QLibrary*>;
    std::lock_guard lock(mutex);
    for (QLibrary* lib : *libraries)
        if (lib->fileName() == canonical) return lib;
    if (!QFileInfo(canonical).isFile()) return nullptr;
    auto lib = std::make_unique<QLibrary>(canonical);
    keepLoaded(*lib);
    if (!lib->load()) return nullptr;
    libraries->append(lib.get());
    return lib.release();
}

// The end of the messages that refuse a library outside the program folder.
QString notInProgramFolder() {
    return QStringLiteral("not in the program folder \"") + componentFolder() + QStringLiteral("\": it is not loaded.");
}

// What the caller and a registration worker share. The worker may outlive
// the wait, so both hold it.
struct WorkerState {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int result = 0;
};

} // namespace

QString objectRegistryPath() {
    const QString path = qEnvironmentVariable("QUILLON_REGISTRY");
    if (!path.isEmpty()) return path;
    return installationFolder() + QStringLiteral("/Registry.ini");
}

bool registerProgId(const QString& progId, const QString& libraryPath) {
    if (progId.trimmed().isEmpty() || libraryPath.isEmpty()) return false;
    const QString path = objectRegistryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return IniFile(path).setValue(kObjectsSection, progId, libraryPath);
}

bool unregisterProgId(const QString& progId) {
    IniFile registry(objectRegistryPath());
    if (!registry.contains(kObjectsSection, progId)) return true;
    // An empty value is an absent registration.
    return registry.setValue(kObjectsSection, progId, QString());
}

QString libraryForProgId(const QString& progId) {
    if (progId.trimmed().isEmpty()) return {};
    return IniFile(objectRegistryPath()).value(kObjectsSection, progId);
}

QString libraryPathOf(const void* address) {
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return {};
    const QString name = QFile::decodeName(info.dli_fname);
    const QString canonical = QFileInfo(name).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(name).absoluteFilePath() : canonical;
}

QString componentFolder() {
    // The executable itself, not what the process was told it is.
    QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    QString folder = exe.isEmpty() ? QString() : QFileInfo(exe).canonicalPath();
    if (folder.isEmpty()) folder = QFileInfo(programFolder()).canonicalFilePath();
    return folder;
}

QString pathInComponentFolder(const QString& libraryPath) {
    if (libraryPath.trimmed().isEmpty()) return {};
    const QFileInfo given(libraryPath);
    if (!given.isAbsolute()) return {};
    // The file's own links resolved when it is there; else its folder's.
    QString resolved = given.canonicalFilePath();
    if (resolved.isEmpty()) {
        if (given.isSymLink()) return {};  // a dangling link leads nowhere safe
        const QString parent = QFileInfo(given.absolutePath()).canonicalFilePath();
        if (parent.isEmpty()) return {};
        resolved = parent + u'/' + given.fileName();
    }
    const QString folder = componentFolder();
    if (folder.isEmpty() || QFileInfo(resolved).absolutePath() != folder) return {};
    return resolved;
}

std::unique_ptr<IObject> createObjectRaw(const QString& progId) {
    const QString registered = libraryForProgId(progId);
    if (registered.isEmpty()) throw std::runtime_error(kCannotCreate);
    const QString path = pathInComponentFolder(registered);
    if (path.isEmpty()) {
        const QString text = QStringLiteral("The registry entry for \"") + progId + QStringLiteral("\" names \"")
                             + registered + QStringLiteral("\", which is ") + notInProgramFolder();
        throw std::runtime_error(text.toStdString());
    }
    QLibrary* lib = loadedLibrary(path);
    if (!lib) throw std::runtime_error(kCannotCreate);
    auto create = reinterpret_cast<CreateObjectEntry>(lib->resolve(QUILLON_CREATE_OBJECT_ENTRY));
    if (!create) throw std::runtime_error(kCannotCreate);
    IObject* object = create(progId.toUtf8().constData());
    if (!object) throw std::runtime_error(kCannotCreate);
    return std::unique_ptr<IObject>(object);
}

bool RegUnReg(const QString& libraryPath, const QString& command, Prompter& prompter, int timeoutMs) {
    const QString title = QStringLiteral("Component Registration Process");
    auto fail = [&](const QString& text) { prompter.message(text, Icon::Critical, title); };

    // Only a library of the program folder is loaded, by its resolved path.
    const QString path = pathInComponentFolder(libraryPath);
    if (path.isEmpty()) {
        fail(u'"' + libraryPath + QStringLiteral("\" is ") + notInProgramFolder());
        return false;
    }
    QLibrary library(path);
    keepLoaded(library);
    if (!QFileInfo(path).isFile() || !library.load()) {
        fail(QStringLiteral("Failure loading control DLL"));
        return false;
    }

    const char* entryName = nullptr;
    if (command.isEmpty())
        entryName = QUILLON_REGISTER_ENTRY;
    else if (command == QLatin1String("U") || command == QLatin1String("u"))
        entryName = QUILLON_UNREGISTER_ENTRY;
    else {
        fail(QStringLiteral("Unknown command handle"));
        return false;
    }

    const QString entryFailure =
        QStringLiteral("Registration failed in obtaining entry point or creating thread for ") + libraryPath + u'.';
    auto entry = reinterpret_cast<RegistrationEntry>(library.resolve(entryName));
    if (!entry) {
        fail(entryFailure);
        return false;
    }

    prompter.setBusy(true);
    auto state = std::make_shared<WorkerState>();
    std::thread worker;
    try {
        worker = std::thread([entry, state] {
            const int result = entry();
            std::lock_guard lock(state->mutex);
            state->result = result;
            state->done = true;
            state->ended.notify_all();
        });
    } catch (const std::system_error&) {
        prompter.setBusy(false);
        fail(entryFailure);
        return false;
    }

    bool inTime;
    {
        std::unique_lock lock(state->mutex);
        inTime = state->ended.wait_for(lock, std::chrono::milliseconds(qMax(0, timeoutMs)),
                                       [&] { return state->done; });
    }
    if (inTime) {
        worker.join();
        prompter.setBusy(false);
        // The entry reports whether it could record (or remove) the library's
        // classes; a failure must not pass for a registration.
        if (state->result != 0) {
            fail((command.isEmpty() ? QStringLiteral("Registration failed for ")
                                    : QStringLiteral("Unregistration failed for "))
                 + libraryPath + QStringLiteral(": its entry reported an error."));
            return false;
        }
        return true;
    }

    // The worker may still be running in the library: let it finish alone.
    worker.detach();
    prompter.setBusy(false);
    fail(QStringLiteral("Registration failed in signaled state or time-out for ") + libraryPath + u'.');
    return false;
}

} // namespace quillon
