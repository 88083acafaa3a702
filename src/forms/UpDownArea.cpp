/*
 * Presents the drawn arrows to assistive technology as one spin button with a value and two
 * actions. The ATK callbacks find the control through a pointer kept on the widget, read from it
 * directly, and pass changes back through Dispatch to its StepTo and Step. ClassInit ties the
 * accessible type to the widget's class, and NotifyValueChanged carries news of a change the other
 * way.
 */
#include "forms/UpDownArea.h"

#include "forms/Dispatch.h"
#include "forms/TUpDown.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <cmath>

namespace forms {
namespace {

constexpr const char* kOwnerKey = "korvane-updown";

TUpDown* OwnerOf(gpointer accessible)
{
    // A client can keep the accessible after its widget is gone; the widget is then null, so
    // callers must test the result.
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
    return widget ? static_cast<TUpDown*>(g_object_get_data(G_OBJECT(widget), kOwnerKey)) : nullptr;
}

// The value: the position, within Min to Max, in steps of one.
void GetValueAndText(AtkValue* value, gdouble* current, gchar** text) noexcept
{
    const TUpDown* owner = OwnerOf(value);
    *current = owner ? owner->Position() : 0;
    // The caller frees the text, and passes null when it wants just the number.
    if (text) *text = owner ? g_strdup_printf("%d", owner->Position()) : nullptr;
}

AtkRange* GetRange(AtkValue* value) noexcept
{
    const TUpDown* owner = OwnerOf(value);
    return owner ? atk_range_new(owner->Min(), owner->Max(), nullptr) : nullptr;
}

gdouble GetIncrement(AtkValue*) noexcept { return 1; }

// The same through the older calls some bridges still use.
void SetInt(GValue* out, int number)
{
    // g_value_init takes only a zeroed GValue, so out must arrive unset.
    g_value_init(out, G_TYPE_INT);
    g_value_set_int(out, number);
}
void GetCurrentValue(AtkValue* value, GValue* out) noexcept
{
    const TUpDown* owner = OwnerOf(value);
    SetInt(out, owner ? owner->Position() : 0);
}
void GetMinimumValue(AtkValue* value, GValue* out) noexcept
{
    const TUpDown* owner = OwnerOf(value);
    SetInt(out, owner ? owner->Min() : 0);
}
void GetMaximumValue(AtkValue* value, GValue* out) noexcept
{
    const TUpDown* owner = OwnerOf(value);
    SetInt(out, owner ? owner->Max() : 0);
}
void GetMinimumIncrement(AtkValue*, GValue* out) noexcept { SetInt(out, 1); }

// A value set by a screen reader tunes to that channel, as the steps do.
bool StepTo(AtkValue* value, double wanted)
{
    TUpDown* owner = OwnerOf(value);
    // Accepts what can round into the range: with 1 to 10, 10.4 becomes 10, while 10.5 would round
    // to 11 and is refused. The negated form also refuses NaN, for which both comparisons are
    // false, and huge numbers never reach the conversion to int.
    if (!owner || !(wanted >= owner->Min() - 0.5 && wanted < owner->Max() + 0.5)) return false;
    bool taken = false;
    Dispatch([&] { taken = owner->StepTo(static_cast<int>(std::lround(wanted))); });
    return taken;
}
void SetValue(AtkValue* value, gdouble wanted) noexcept { StepTo(value, wanted); }
gboolean SetCurrentValue(AtkValue* value, const GValue* wanted) noexcept
{
    // The getters below work just for their own type, so other types are refused. A value equal to
    // the current position still returns TRUE, since StepTo counts it as taken.
    if (!G_VALUE_HOLDS_INT(wanted) && !G_VALUE_HOLDS_DOUBLE(wanted)) return FALSE;
    return StepTo(value, G_VALUE_HOLDS_INT(wanted) ? g_value_get_int(wanted) : g_value_get_double(wanted));
}

// The actions: 0 is one step up (the upper arrow), 1 one step down.
constexpr TUDBtnType kActionButtons[] = {TUDBtnType::btNext, TUDBtnType::btPrev};
// Indexed together with kActionButtons: the order must match in both, and their length must match
// GetNActions and the index tests.
constexpr const char* kActionNames[] = {"increment", "decrement"};

gint GetNActions(AtkAction*) noexcept { return 2; }

const gchar* GetActionName(AtkAction*, gint index) noexcept
{
    return index == 0 || index == 1 ? kActionNames[index] : nullptr;
}

const gchar* GetLocalizedName(AtkAction* action, gint index) noexcept
{
    const TUpDown* owner = OwnerOf(action);
    if (!owner || (index != 0 && index != 1)) return nullptr;
    const std::string& name = owner->StepName(kActionButtons[index]);
    // The pointer leads into the control's own string, which the caller must not free and which
    // SetStepNames can invalidate.
    return name.empty() ? kActionNames[index] : name.c_str();
}

gboolean DoAction(AtkAction* action, gint index) noexcept
{
    TUpDown* owner = OwnerOf(action);
    if (!owner || (index != 0 && index != 1)) return FALSE;
    Dispatch([&] { owner->Step(kActionButtons[index]); });
    // TRUE means the action exists, not that the position moved: an increment at Max returns it
    // too.
    return TRUE;
}

void InitValue(AtkValueIface* iface)
{
    iface->get_value_and_text = GetValueAndText;
    iface->get_range = GetRange;
    iface->get_increment = GetIncrement;
    iface->get_current_value = GetCurrentValue;
    iface->get_minimum_value = GetMinimumValue;
    iface->get_maximum_value = GetMaximumValue;
    iface->get_minimum_increment = GetMinimumIncrement;
    iface->set_value = SetValue;
    iface->set_current_value = SetCurrentValue;
}

void InitAction(AtkActionIface* iface)
{
    iface->get_n_actions = GetNActions;
    iface->get_name = GetActionName;
    iface->get_localized_name = GetLocalizedName;
    iface->get_description = GetLocalizedName;
    iface->do_action = DoAction;
}

}  // namespace
}  // namespace forms

// The accessible type, in GObject's terms.
struct KorvaneUpDownAccessible {
    // The parent comes first in both structs, because GObject casts between a type and its parent
    // by address.
    GtkWidgetAccessible parent;
};
struct KorvaneUpDownAccessibleClass {
    GtkWidgetAccessibleClass parent_class;
};

// The macro defines korvane_up_down_accessible_get_type and the parent_class pointer, and expects
// the _init and _class_init functions below under exactly these names.
G_DEFINE_TYPE_WITH_CODE(KorvaneUpDownAccessible, korvane_up_down_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, forms::InitValue)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, forms::InitAction))

static void korvane_up_down_accessible_initialize(AtkObject* object, gpointer data)
{
    // The parent's set-up goes first, so that it cannot overwrite the role set after it.
    ATK_OBJECT_CLASS(korvane_up_down_accessible_parent_class)->initialize(object, data);
    object->role = ATK_ROLE_SPIN_BUTTON;
}

static void korvane_up_down_accessible_class_init(KorvaneUpDownAccessibleClass* klass)
{
    ATK_OBJECT_CLASS(klass)->initialize = korvane_up_down_accessible_initialize;
}

static void korvane_up_down_accessible_init(KorvaneUpDownAccessible*) {}

namespace forms {
namespace {

// The accessible type is a property of the widget class, so it is set while the class is
// initialised, before an instance asks for its accessible.
void ClassInit(void* widgetClass, void*)
{
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(widgetClass),
                                         korvane_up_down_accessible_get_type());
}

}  // namespace

// The name makes glibmm register a GType of its own, so the accessible type applies to this class
// and not to plain drawing areas.
UpDownArea::UpDownArea(TUpDown& owner)
    : Glib::ObjectBase("KorvaneUpDownArea"), Glib::ExtraClassInit(ClassInit), Gtk::DrawingArea()
{
    // Just the address is stored, without ownership. The area is a member of the control and is
    // built before min_, max_ and position_, so the owner must not be read here.
    g_object_set_data(G_OBJECT(gobj()), kOwnerKey, &owner);
}

void UpDownArea::NotifyValueChanged()
{
    // Listeners fetch the number through the value callbacks, so the control must store its new
    // position before calling this.
    g_object_notify(G_OBJECT(gtk_widget_get_accessible(GTK_WIDGET(gobj()))), "accessible-value");
}

}  // namespace forms
