/*
 * Feeds arbitrary bytes to the keys-file code in two ways: first to check that single key combos
 * survive being written as text, then to run a whole import. An accepted file goes through one
 * store's plan, apply and export, and that export goes into a second, fresh store. Both stores
 * start from the same catalog, so they must end up alike.
 */
#include <QByteArray>

#include "Check.h"
#include "keys/KeyImport.h"
#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"

using namespace lumora;

// A keys file from anywhere: it is refused with a sentence, or imports, and then exports to bytes that
// import again unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Only combos that parse and are usable are held to the text round trip.
    if (const auto file = KeyShortcutsFile::fromJson(bytes))
        for (const auto& [id, strings] : file->keys)
            for (const QString& text : strings)
                if (const auto combo = KeyCombo::fromFileString(text); combo && combo->isUsable())
                    FUZZ_CHECK(KeyCombo::fromFileString(combo->fileString()) == combo);

    KeyShortcutStore first(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
    KeyImportPlan plan;
    try {
        plan = first.importPlan(bytes);
    } catch (const KeyImportError& e) {
        FUZZ_CHECK(!e.message().isEmpty());
        return 0;
    }
    const KeyImportReport report = first.apply(plan);
    FUZZ_CHECK(report.changed == plan.changes);
    const auto exported = first.exportData();
    FUZZ_CHECK(exported.has_value());

    KeyShortcutStore second(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
    try {
        second.importKeys(*exported);
    } catch (const KeyImportError&) {
        // A negated string literal is false, so reaching this line fails the run.
        FUZZ_CHECK(!"an exported keys file must import");
    }
    FUZZ_CHECK(second.exportData() == exported);
    FUZZ_CHECK(second.effective() == first.effective());
    return 0;
}
