/*
 * Drives the form from filling to saving. start() sets off the loading of the categories and fills
 * the fields from a reference or a link; auto-fill later adds to what is there, and _save() builds
 * a Reference from the fields and hands it to AppState. The slow work runs in coroutines, and the
 * page may be gone after any wait, so they check a FlowGuard before touching members again. A long
 * text exists twice, as shown and whole, and saving picks the whole one while the field is
 * untouched.
 */
#include "screens/add_edit/add_edit_screen.h"

#include "library/category_store.h"
#include "library/storage_error_text.h"
#include "linkparser/link_parser_service.h"
#include "models/display_text.h"
#include "models/log.h"
#include "platform/platform.h"
#include "ui/flow_guard.h"
#include "ui/start_flow.h"
#include "ui/toast.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Sorted by UTF-16 code units, so capitals come before lower case.
void sortByCharacterCode(QStringList &names)
{
    std::sort(names.begin(), names.end());
}

} // namespace

AddEditScreenState::AddEditScreenState(QObject *parent)
    : QObject(parent)
    , m_newCategoryDialog(new DialogRequest(this))
{
}

void AddEditScreenState::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    m_appState = appState;
    Q_EMIT appStateChanged();
}

void AddEditScreenState::setUrlText(const QString &text)
{
    // Emitting only on a real change keeps a two-way binding with the field from going round in
    // circles; the other setters do the same.
    if (m_urlText == text)
        return;
    m_urlText = text;
    Q_EMIT urlTextChanged();
}

void AddEditScreenState::setTitleText(const QString &text)
{
    if (m_titleText == text)
        return;
    m_titleText = text;
    Q_EMIT titleTextChanged();
}

void AddEditScreenState::setDescriptionText(const QString &text)
{
    if (m_descriptionText == text)
        return;
    m_descriptionText = text;
    Q_EMIT descriptionTextChanged();
}

void AddEditScreenState::showUrl(const QString &text)
{
    // The whole text goes in first, so it already matches the field when urlTextChanged is
    // emitted. Typing reaches setUrlText() alone and leaves this copy as it was.
    m_wholeUrl = text;
    setUrlText(DisplayText::shown(text));
}

void AddEditScreenState::showTitle(const QString &text)
{
    m_wholeTitle = text;
    setTitleText(DisplayText::shown(text));
}

void AddEditScreenState::showDescription(const QString &text)
{
    m_wholeDescription = text;
    setDescriptionText(DisplayText::shown(text));
}

QString AddEditScreenState::wholeText(const QString &shown, const QString &whole)
{
    // The comparison is made afresh each time, so an edit that was undone counts as untouched.
    // Once the text differs, the field's content is what gets saved, and the rest of a cut text is
    // not added back.
    return leftAsShown(shown, whole) ? whole : shown;
}

bool AddEditScreenState::leftAsShown(const QString &shown, const QString &whole)
{
    return shown == DisplayText::shown(whole);
}

QString AddEditScreenState::wholeTags() const
{
    // The stored text is returned only if the tags were cut for display and the chips still match
    // that cut list, order included. Otherwise the chips are joined: "a" and "b" give "a, b".
    if (m_wholeTags && m_tags == DisplayText::shownTags(*m_wholeTags))
        return *m_wholeTags;
    return m_tags.join(u", "_s);
}

void AddEditScreenState::setSelectedCategory(const QString &name)
{
    if (m_selectedCategory == name)
        return;
    // The index is computed from the name and the list, so its old value must be read before
    // either changes. Going from one unlisted name to another leaves it at -1, and only the name's
    // signal goes out.
    const int oldIndex = selectedCategoryIndex();
    m_selectedCategory = name;
    Q_EMIT selectedCategoryChanged();
    if (selectedCategoryIndex() != oldIndex)
        Q_EMIT selectedCategoryIndexChanged();
}

void AddEditScreenState::setCategories(QStringList categories)
{
    // A category that auto-fill chose stays among the choices, so the drop-down shows what saving
    // stores, also when the list loads after the suggestion came.
    if (!m_suggestedCategory.isEmpty() && !categories.contains(m_suggestedCategory)) {
        categories.append(m_suggestedCategory);
        sortByCharacterCode(categories);
    }
    if (m_categories == categories)
        return;
    // The index can move although the name stays: "Work" is at 0 in a list of its own and at 1
    // once "Books" is listed before it.
    const int oldIndex = selectedCategoryIndex();
    m_categories = std::move(categories);
    Q_EMIT categoriesChanged();
    if (selectedCategoryIndex() != oldIndex)
        Q_EMIT selectedCategoryIndexChanged();
}

void AddEditScreenState::setTags(const QStringList &tags)
{
    if (m_tags == tags)
        return;
    m_tags = tags;
    Q_EMIT tagsChanged();
}

void AddEditScreenState::setIsFavourite(bool value)
{
    if (m_isFavourite == value)
        return;
    m_isFavourite = value;
    Q_EMIT isFavouriteChanged();
}

void AddEditScreenState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void AddEditScreenState::start(const QVariant &reference, const QVariant &initialUrl, QQuickItem *view)
{
    // appState must be set by now: the coroutine reads it as it starts and loads nothing when it
    // is null.
    startFlow(lcDb(), "Loading categories", _loadCategories());

    if (reference.metaType() == QMetaType::fromType<Reference>()) {
        const Reference edited = reference.value<Reference>();
        m_editing = edited;
        Q_EMIT isEditingChanged();
        showUrl(edited.url());
        showTitle(edited.title());
        showDescription(edited.description());
        setSelectedCategory(edited.category());
        bool tagsCut = false;
        setTags(DisplayText::shownTags(edited.tags(), &tagsCut));
        // Kept only when something was cut, so that saving with untouched chips does not lose the
        // tags that were not shown.
        if (tagsCut)
            m_wholeTags = edited.tags();
        setIsFavourite(edited.isFavourite());
        // An edited reference is shown as stored: the initial URL is ignored and auto-fill waits
        // until the user asks for it.
        return;
    }

    // The type is tested exactly, because toString() would also turn a number into text.
    if (initialUrl.metaType() == QMetaType::fromType<QString>()) {
        // Taken exactly as passed; auto-fill trims its own copy.
        showUrl(initialUrl.toString());
        parseAfterFirstFrame(view);
    }
}

void AddEditScreenState::parseAfterFirstFrame(QQuickItem *view)
{
    if (!view) {
        parseLink();
        return;
    }
    // frameSwapped may come from the render thread; queue the start onto ours.
    const auto parseAfterNextFrame = [this](QQuickWindow *window) {
        // Single shot, because frameSwapped comes with every frame and one auto-fill is wanted.
        connect(window, &QQuickWindow::frameSwapped, this, &AddEditScreenState::parseLink,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    };
    if (QQuickWindow *window = view->window()) {
        parseAfterNextFrame(window);
        return;
    }
    // The handler has to disconnect itself, but its handle exists only once connect() has
    // returned, so both share this holder. A single-shot connection would not do: a change to no
    // window would use it up before a real window came.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection
        = connect(view, &QQuickItem::windowChanged, this, [connection, parseAfterNextFrame](QQuickWindow *window) {
              if (!window)
                  return;
              disconnect(*connection);
              parseAfterNextFrame(window);
          });
}

void AddEditScreenState::parseLink()
{
    startFlow(lcNet(), "Auto-fill", _parseLink());
}

void AddEditScreenState::pasteAndParse()
{
    startFlow(lcNet(), "Paste and auto-fill", _pasteAndParse());
}

void AddEditScreenState::save()
{
    startFlow(lcUi(), "Save", _save());
}

void AddEditScreenState::chooseCategory(const QString &value)
{
    // The entry for a new category is never selected itself; the old selection stays until the
    // dialog has given a name and that name is stored.
    if (value == newCategoryValue()) {
        startFlow(lcUi(), "New category", _addNewCategory());
        return;
    }
    setSelectedCategory(value);
}

QCoro::Task<> AddEditScreenState::_loadCategories()
{
    AppState *appState = m_appState;
    if (!appState)
        co_return;
    const FlowGuard guard { this };
    QStringList names;
    try {
        names = co_await appState->getCategories();
        names += co_await CategoryStore::getCategoryNames();
    } catch (const std::exception &error) {
        // When either source fails, names already read from the other are dropped too, and the
        // list stays as it was.
        const QString message = StorageErrorText::report(u"Could not load categories"_s, error);
        if (guard.alive())
            Toast::instance()->show(message);
        co_return;
    }
    if (!guard.alive())
        co_return;
    // The two sources may name the same category, which is to be listed once.
    names.removeDuplicates();
    sortByCharacterCode(names);
    setCategories(std::move(names));
}

QCoro::Task<> AddEditScreenState::_parseLink()
{
    // The parser gets the whole link even when the field shows a cut one. An empty link ends here,
    // before busy is set.
    const QString url = wholeText(m_urlText, m_wholeUrl).trimmed();
    if (url.isEmpty())
        co_return;
    const FlowGuard guard { this };
    setBusy(true);
    // The parser gives a suggestion for every link, a fallback when the page cannot be read.
    const ParsedLink suggestion = co_await LinkParserService::instance().parse(url);
    if (!guard.alive())
        co_return;
    setBusy(false);
    // Only what is still empty at this moment; another auto-fill may have finished meanwhile.
    if (m_titleText.isEmpty())
        showTitle(suggestion.title());
    if (m_descriptionText.isEmpty())
        showDescription(suggestion.description());
    // Only the start value gives way to the suggestion; any other selection stays.
    if (m_selectedCategory == u"General"_s) {
        const QString category = suggestion.category();
        if (!category.isEmpty() && !m_categories.contains(category)) {
            m_suggestedCategory = category;
            // Passing the list unchanged is enough, as setCategories() adds m_suggestedCategory
            // and sorts. It runs before the selection, so the entry is already listed when the
            // name changes.
            setCategories(m_categories);
        }
        setSelectedCategory(category);
    }
    // Collected in a copy and set once, so tagsChanged goes out at most once. Tags already there
    // stay in front: "qt" with the suggestions "qt" and "ui" becomes "qt", "ui".
    QStringList tags = m_tags;
    for (const QString &tag : suggestion.tags()) {
        // A link without a host suggests an empty tag: nothing to show as a chip or to save.
        if (!tag.isEmpty() && !tags.contains(tag))
            tags.append(tag);
    }
    setTags(tags);
}

QCoro::Task<> AddEditScreenState::_pasteAndParse()
{
    // An unreadable clipboard leaves the form as it is.
    const std::optional<QString> text = Platform::clipboard().readText();
    if (!text || text->isEmpty())
        co_return;
    // Must come before _parseLink(), which takes its link from the field.
    showUrl(text->trimmed());
    co_await _parseLink();
}

QCoro::Task<> AddEditScreenState::_addNewCategory()
{
    // A second request while the dialog is open would only wait behind the first.
    if (m_newCategoryDialog->pending())
        co_return;
    const FlowGuard guard { this };
    const std::optional<QVariant> answer = co_await m_newCategoryDialog->ask();
    // A dialog that ends without an answer, like a blank name below, leaves list and selection
    // alone.
    if (!guard.alive() || !answer)
        co_return;
    const QString name = answer->toString().trimmed();
    if (name.isEmpty())
        co_return;
    AppState *appState = m_appState;
    // AppState gets a guard of its own, since it can go away during the wait independently of this
    // page.
    const FlowGuard appStateGuard { appState };
    try {
        co_await CategoryStore::addCategory(name);
        // This asks only for AppState, so the colours are refreshed even when the page has closed
        // meanwhile.
        if (appStateGuard.alive())
            co_await appState->refreshCategoryColors();
    } catch (const std::exception &error) {
        const QString message = StorageErrorText::report(u"Could not add category \"%1\""_s.arg(name), error);
        if (guard.alive())
            Toast::instance()->show(message);
        co_return;
    }
    if (!guard.alive())
        co_return;
    // The list is extended before the name is selected, so the selection finds its index at once.
    // A name already listed is simply selected.
    if (!m_categories.contains(name)) {
        QStringList categories = m_categories;
        categories.append(name);
        sortByCharacterCode(categories);
        setCategories(std::move(categories));
    }
    setSelectedCategory(name);
}

bool AddEditScreenState::validate()
{
    const QString urlError = m_urlText.trimmed().isEmpty() ? u"URL required"_s : QString();
    const QString titleError = m_titleText.trimmed().isEmpty() ? u"Title required"_s : QString();
    // Both fields are checked before anything is emitted, so both messages appear together, with
    // one signal. A later save that passes clears them the same way.
    if (urlError != m_urlError || titleError != m_titleError) {
        m_urlError = urlError;
        m_titleError = titleError;
        Q_EMIT errorsChanged();
    }
    return m_urlError.isEmpty() && m_titleError.isEmpty();
}

QCoro::Task<bool> AddEditScreenState::_save()
{
    // A second press while the first save runs, or after it succeeded while the page closes, would
    // store the new reference twice.
    if (m_saving)
        co_return false;
    // The returns from here to the save leave m_saving unset, so the user can fill the gap and
    // press again.
    if (!validate())
        co_return false;
    AppState *appState = m_appState;
    if (!appState)
        co_return false;

    const bool editing = m_editing.has_value();
    const QString url = wholeText(m_urlText, m_wholeUrl).trimmed();
    const QString title = wholeText(m_titleText, m_wholeTitle).trimmed();
    const QString description = wholeText(m_descriptionText, m_wholeDescription).trimmed();
    // A text that memory holds only the start of, left as it was shown, stays as stored.
    const bool titleKept = editing && m_editing->isTitleAbridged() && leftAsShown(m_titleText, m_wholeTitle);
    const bool descriptionKept
        = editing && m_editing->isDescriptionAbridged() && leftAsShown(m_descriptionText, m_wholeDescription);
    // An edit keeps the sl, id and creation time of the original. A new reference passes 0 and, at
    // the first attempt, no id; the id it then has is remembered below and passed in again on a
    // retry.
    const Reference reference = editing
        ? Reference(m_editing->sl(), url, title, description, m_selectedCategory, wholeTags(), m_isFavourite,
            m_editing->id(), m_editing->createdAt())
              .withAbridged(titleKept, descriptionKept)
        : Reference(0, url, title, description, m_selectedCategory, wholeTags(), m_isFavourite,
            m_newId.isEmpty() ? std::nullopt : std::optional<QString>(m_newId));
    if (!editing)
        m_newId = reference.id();

    const FlowGuard guard { this };
    // Nothing waits between the check at the top and this line, so a second press cannot slip in
    // between.
    m_saving = true;
    try {
        if (editing)
            co_await appState->updateReference(reference);
        else
            co_await appState->addReference(reference);
    } catch (const std::exception &error) {
        // The page stays open with everything entered, so the user can try again.
        const QString message = StorageErrorText::report(u"Could not save the reference"_s, error);
        // A failure is the only way back to a state in which saving is possible.
        if (guard.alive()) {
            m_saving = false;
            Toast::instance()->show(message);
        }
        co_return false;
    }
    // The reference is stored even if the page is gone, so the result is still true; only the
    // signal is left out.
    if (!guard.alive())
        co_return true;
    // Saved: the page closes, and m_saving stays set so that nothing is saved again meanwhile.
    Q_EMIT closeRequested();
    co_return true;
}
