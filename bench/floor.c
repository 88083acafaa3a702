/* The floor Korvane is measured against: a bare GTK 3 window with two buttons
 * and one WebKitGTK view, laid out like Korvane's main window, the buttons
 * where Korvane's keys "1" and "2" are. At start the view loads about:blank,
 * as Korvane does; each button loads the address given for it.
 *
 *   floor URL1 URL2
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static void load_channel(GtkButton* button, gpointer view)
{
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), g_object_get_data(G_OBJECT(button), "channel"));
}

static void add_key(GtkWidget* fixed, GtkWidget* view, const char* label, int x, const char* address)
{
    GtkWidget* button = gtk_button_new_with_label(label);
    g_object_set_data_full(G_OBJECT(button), "channel", g_strdup(address), g_free);
    gtk_widget_set_size_request(button, 25, 17);
    gtk_fixed_put(GTK_FIXED(fixed), button, x, 96);
    g_signal_connect(button, "clicked", G_CALLBACK(load_channel), view);
}

static gboolean load_blank(gpointer view)
{
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "about:blank");
    return G_SOURCE_REMOVE;
}

static void quit_on_signal(int signal_number)
{
    (void)signal_number;
    gtk_main_quit();
}

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Floor");
    gtk_window_move(GTK_WINDOW(window), 305, 250);
    gtk_window_set_default_size(GTK_WINDOW(window), 931, 673);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    signal(SIGTERM, quit_on_signal);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    GtkWidget* view = webkit_web_view_new();
    gtk_widget_set_size_request(view, 843, 545);
    gtk_fixed_put(GTK_FIXED(fixed), view, 88, 96);
    add_key(fixed, view, "1", 8, argc > 1 ? argv[1] : "about:blank");
    add_key(fixed, view, "2", 32, argc > 2 ? argv[2] : "about:blank");

    gtk_widget_show_all(window);
    g_idle_add(load_blank, view);
    gtk_main();
    return 0;
}
