#pragma once

#include <memory>

class Bitmap;
class Widget;
struct PolarStereographicProjection;

/** The "Flugwetter" tab of the weather dialog: the image type list and
    the area list of the chosen type; an area opens its picture. */
std::unique_ptr<Widget>
CreatePCMetTabWidget();

/** The pc_met user name and password are both set (the test of the
    weather dialog's credential gate). */
[[gnu::pure]] bool
HasPCMetCredentials() noexcept;

/** Downloads the picture of @p area on @p page under a progress dialog
    and shows it in BitmapDialog(); errors are shown ("Flugwetter"), a
    cancelled download does nothing.  What activating an area row does. */
void
OpenPCMetImage(const char *page, const char *area) noexcept;

/** The modal "Flugwetter" picture dialog: zoom buttons and, with a
    georeference, the aircraft marked on the picture. */
void
BitmapDialog(const Bitmap &bitmap,
             const PolarStereographicProjection *georeference);

/**
 * A picture preview at a zoom of its own (1 at the start); the weather
 * dialog's overlay tab shows the cursor item in it.  The bitmap is the
 * caller's and must outlive the widget, or be changed through
 * SetBitmap().
 */
std::unique_ptr<Widget>
CreateViewImageWidget(const Bitmap *bitmap);

/** For a widget of CreateViewImageWidget(): shows @p bitmap (null:
    nothing) at zoom 1. */
void
SetViewImageBitmap(Widget &view_image_widget, const Bitmap *bitmap) noexcept;
