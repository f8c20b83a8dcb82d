// A document is read in three steps, each bounded before the next: its bytes (size, encoding,
// tags and attributes, ScanMarkup), then libxml2's tree of it without replacing entities (an
// entity reference leads to the entity's content, parsed once), then a walk of that tree that
// counts what librsvg will draw. Every element reachable from the root is visited once; its work
// (itself, its children, what its references, markers and style rules draw, its filters, layers
// and text, the data: documents and images it loads) is kept, so the work of a <use> chain grows
// as librsvg's does while the walk stays linear in the document. data: documents are checked the
// same way and their work joins their parent's, against one budget.

#include "SkiaSVGLimits.h"

#include <gio/gio.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "SkiaCssSyntax.h"
#include "SkiaDataUrl.h"
#include "SkiaRasterSize.h"
#include "SkiaSVGDashes.h"
#include "SkiaSVGEntityBytes.h"
#include "SkiaSVGFilterCost.h"
#include "SkiaSVGLength.h"
#include "SkiaSVGMarkupScan.h"
#include "SkiaSVGPathData.h"
#include "SkiaSVGStrokes.h"

namespace iplug::igraphics
{

namespace
{
// libxml2 is set up once before any thread can use it: at load, as librsvg would on its first
// document (a first set-up from two threads at once is not safe).
const struct ILibxml2Setup
{
  ILibxml2Setup() { xmlInitParser(); }
} sLibxml2Setup;

// The drawing the filter and text limits are measured at: a layer of the editor's size.
constexpr double kDrawingWidth = 928.0;
// A layer: a surface cleared, drawn into and composited.
constexpr double kPassesPerLayer = 2.0;
// Surfaces alive while a mask's content draws: the masked layer and the mask.
constexpr double kSurfacesPerMask = 2.0;

// A string libxml2 made, freed when it goes.
struct IXmlText
{
  explicit IXmlText(xmlChar* text) : mText(text) {}
  ~IXmlText() { xmlFree(mText); }
  IXmlText(const IXmlText&) = delete;
  IXmlText& operator=(const IXmlText&) = delete;
  const char* Get() const { return mText ? reinterpret_cast<const char*>(mText) : ""; }
  xmlChar* mText;
};

std::string_view Name(const xmlChar* name)
{
  return name ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view();
}

// What drawing a node costs librsvg, everything it draws included.
struct IWork
{
  double elements = 0.0;
  double dashes = 0.0;
  double passes = 0.0;
  double layers = 0.0;    // drawn through a surface of their own, this node's included
  double surfaces = 0.0;  // alive at once: the most along any path, not a sum
  double text = 0.0;
  double attributePairs = 0.0;

  void Add(const IWork& w, double times)
  {
    elements += w.elements * times;
    dashes += w.dashes * times;
    passes += w.passes * times;
    layers += w.layers * times;
    text += w.text * times;
    attributePairs += w.attributePairs * times;
  }
  ESVGLimit Status() const
  {
    if (elements > kMaxSVGDrawnElements)
      return kSVGTooManyElements;
    if (dashes > kMaxSVGDashes)
      return kSVGTooManyDashes;
    if (passes > kMaxSVGSurfacePasses)
      return kSVGTooMuchFiltering;
    if (surfaces > kMaxSVGSurfacesAlive)
      return kSVGTooManySurfaces;
    if (text > kMaxSVGTextCharacters)
      return kSVGTooMuchText;
    if (attributePairs > kMaxSVGAttributePairs)
      return kSVGTooManyAttributes;
    return kSVGWithinLimits;
  }
};

// Shared by a document and the data: documents and images inside it.
struct IBudget
{
  long bytesLeft = kMaxSVGDocumentBytes;
  // What any shape may be stroked with: an element a <use> draws from a data: document inherits
  // the stroke of the <use>.
  ISVGStrokes strokes;
  double rasterPixels = 0.0;
  std::unordered_set<std::string> rasters;           // decoded once each, as librsvg caches
  std::unordered_map<std::string, IWork> documents;  // by URL
};

ESVGLimit CheckDocument(std::string_view bytes, IBudget& budget, int depth, IWork& work);

// A gzip-compressed document unpacked as librsvg unpacks it, up to limit bytes.
ESVGLimit Unpack(std::string_view packed, long limit, std::string& out)
{
  GInputStream* in =
      g_memory_input_stream_new_from_data(packed.data(), gssize(packed.size()), nullptr);
  GZlibDecompressor* gunzip = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP);
  GInputStream* stream = g_converter_input_stream_new(in, G_CONVERTER(gunzip));
  ESVGLimit status = kSVGWithinLimits;
  long tags = 0;
  char buffer[16384];
  for (;;)
  {
    GError* error = nullptr;
    const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, &error);
    if (error)
      g_error_free(error);
    if (n <= 0)
    {
      status = n == 0 ? kSVGWithinLimits : kSVGNotWellFormed;
      break;
    }
    if (static_cast<long>(out.size()) + n > limit)
    {
      status = kSVGTooLarge;
      break;
    }
    out.append(buffer, static_cast<size_t>(n));
    // A bomb of elements stops here, long before its unpacked size would.
    tags += ScanMarkup(std::string_view(buffer, static_cast<size_t>(n))).tags;
    if (tags > kMaxSVGDrawnElements)
    {
      status = kSVGTooManyElements;
      break;
    }
  }
  g_object_unref(stream);
  g_object_unref(gunzip);
  g_object_unref(in);
  return status;
}

bool Gzip(std::string_view bytes) { return bytes.size() >= 2 && bytes.substr(0, 2) == "\x1f\x8b"; }

double NonBlank(const char* text)
{
  double n = 0.0;
  for (; *text; ++text)
    if (!std::isspace(static_cast<unsigned char>(*text)))
      n += 1.0;
  return n;
}

// Elements librsvg draws only where something refers to them, not where they stand.
bool DrawnByReference(std::string_view name)
{
  for (const char* n : {"filter", "pattern", "marker", "clipPath", "mask", "symbol",
                        "linearGradient", "radialGradient"})
    if (name == n)
      return true;
  return false;
}

bool TextElement(std::string_view name)
{
  return name == "text" || name == "tspan" || name == "textPath" || name == "tref" || name == "a";
}

// A property that makes librsvg draw the element through a surface of its own.
bool Layered(const std::string& name, std::string_view value)
{
  if (name == "opacity")
  {
    const std::string v(value);
    char* end = nullptr;
    const double o = std::strtod(v.c_str(), &end);
    return !(end != v.c_str() && o >= (std::strchr(end, '%') ? 100.0 : 1.0));
  }
  if (name == "mask" || name == "filter" || name == "clip-path")
    return value.find_first_not_of(" \t\r\n") != std::string_view::npos &&
           value.find("none") == std::string_view::npos;
  if (name == "mix-blend-mode")
    return value.find("normal") == std::string_view::npos;
  if (name == "isolation")
    return value.find("isolate") != std::string_view::npos;
  return false;
}

class IDocumentWalk
{
public:
  IDocumentWalk(xmlDoc* doc, IBudget& budget, int depth) : mDoc(doc), mBudget(budget), mDepth(depth)
  {
  }

  ESVGLimit Check(xmlNode* root, IWork& work)
  {
    if (ESVGLimit s = ReadDocumentLevel(); s != kSVGWithinLimits)
      return s;
    Collect(root);
    if (ESVGLimit s = ReadStyleSheets(); s != kSVGWithinLimits)
      return s;
    mScale = DeviceScale(root);
    return Count(root, work);
  }

private:
  struct IEdge
  {
    xmlNode* node;
    double times;
    bool drawn = true;  // false for what is only read where it stands (<defs>, <filter>...)
  };
  struct IRuleRef
  {
    const ICssRule* rule;
    const ICssSubject* subject;
  };

  // Elements and entity references below a node; an entity reference's are the entity's own.
  xmlNode* FirstChild(xmlNode* node) const
  {
    if (node->type != XML_ENTITY_REF_NODE)
      return node->children;
    xmlEntity* entity = xmlGetDocEntity(mDoc, node->name);
    return entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY ? entity->children : nullptr;
  }
  static bool Counted(const xmlNode* node)
  {
    return node->type == XML_ELEMENT_NODE || node->type == XML_ENTITY_REF_NODE;
  }

  // Style sheets loaded by processing instruction, and the attributes the DTD gives by default
  // (libxml2 hands them to librsvg as if written on every element of the type).
  ESVGLimit ReadDocumentLevel()
  {
    for (xmlNode* n = mDoc->children; n; n = n->next)
      if (n->type == XML_PI_NODE && Name(n->name) == "xml-stylesheet")
        return kSVGImports;
    if (mDoc->intSubset)
      for (xmlNode* n = mDoc->intSubset->children; n; n = n->next)
        if (n->type == XML_ATTRIBUTE_DECL)
        {
          auto* a = reinterpret_cast<xmlAttribute*>(n);
          if (a->defaultValue)
          {
            mDefaults[std::string(Name(a->elem))].push_back(
                {std::string(Name(a->name)), std::string(Name(a->defaultValue))});
            mBudget.strokes.Note(std::string(Name(a->name)), Name(a->defaultValue));
          }
        }
    return kSVGWithinLimits;
  }

  // The first element with each id in document order, as librsvg takes it, and every style
  // sheet, entity contents included (each entity's once).
  void Collect(xmlNode* root)
  {
    std::vector<xmlNode*> todo{root}, children;
    std::unordered_set<xmlNode*> entered;
    while (!todo.empty())
    {
      xmlNode* node = todo.back();
      todo.pop_back();
      if (node->type == XML_ELEMENT_NODE)
      {
        mElements += 1.0;
        if (xmlAttr* id = xmlHasProp(node, BAD_CAST "id"))
        {
          IXmlText value(xmlNodeListGetString(mDoc, id->children, 1));
          mIds.emplace(value.Get(), node);
        }
        for (const char* name : {"stroke", "stroke-width", "stroke-dasharray", "style"})
          if (xmlAttr* a = xmlHasProp(node, BAD_CAST name))
          {
            IXmlText value(xmlNodeListGetString(mDoc, a->children, 1));
            mBudget.strokes.Note(name, value.Get());
          }
        if (Name(node->name) == "style")
        {
          IXmlText type(xmlGetProp(node, BAD_CAST "type"));
          if (!*type.Get() || std::strstr(type.Get(), "css"))
          {
            IXmlText sheet(xmlNodeGetContent(node));
            mSheets.emplace_back(sheet.Get());
          }
        }
      }
      xmlNode* first = FirstChild(node);
      if (node->type == XML_ENTITY_REF_NODE && !entered.insert(first).second)
        continue;
      children.clear();
      for (xmlNode* child = first; child; child = child->next)
        if (Counted(child))
          children.push_back(child);
      todo.insert(todo.end(), children.rbegin(), children.rend());
    }
  }

  // Rules indexed by what their subjects need: an id, else a class, else a type, else nothing.
  ESVGLimit ReadStyleSheets()
  {
    for (const std::string& sheet : mSheets)
      if (CssRules(sheet, mRules))
        return kSVGImports;
    for (const ICssRule& rule : mRules)
      mBudget.strokes.Note("style", rule.declarations);
    double subjects = 0.0;
    for (const ICssRule& rule : mRules)
      for (const ICssSubject& s : rule.subjects)
      {
        subjects += 1.0;
        const IRuleRef ref{&rule, &s};
        if (!s.id.empty())
          mById[s.id].push_back(ref);
        else if (!s.classes.empty())
          mByClass[s.classes.front()].push_back(ref);
        else if (!s.type.empty())
          mByType[s.type].push_back(ref);
        else
          mAny.push_back(ref);
      }
    mStyleMatches = subjects * mElements;  // librsvg tests every selector on every element
    return mStyleMatches > kMaxSVGStyleMatches ? kSVGTooManyStyleMatches : kSVGWithinLimits;
  }

  // Device pixels per user unit of the root when the document is drawn across the editor's
  // layer: the layer's width over the smaller side of the root's view box (or size).
  double DeviceScale(xmlNode* root) const
  {
    double w = 0.0, h = 0.0;
    IXmlText box(xmlGetProp(root, BAD_CAST "viewBox"));
    if (std::sscanf(box.Get(), "%*f%*[ ,]%*f%*[ ,]%lf%*[ ,]%lf", &w, &h) != 2)
    {
      IXmlText width(xmlGetProp(root, BAD_CAST "width")),
          height(xmlGetProp(root, BAD_CAST "height"));
      w = std::atof(width.Get());
      h = std::atof(height.Get());
    }
    const double side = std::min(std::fabs(w), std::fabs(h));
    return std::isfinite(side) && side > 0.0 ? std::clamp(kDrawingWidth / side, 1.0, 1e6) : 1.0;
  }

  bool Matches(const ICssSubject& s, std::string_view type, std::string_view id,
               const std::vector<std::string_view>& classes) const
  {
    if (!s.type.empty() && s.type != "*" && s.type != type)
      return false;
    if (!s.id.empty() && s.id != id)
      return false;
    for (const std::string& c : s.classes)
      if (std::find(classes.begin(), classes.end(), c) == classes.end())
        return false;
    return true;
  }

  // The declaration blocks of the rules that may match an element.
  void MatchedRules(xmlNode* node, std::vector<const ICssRule*>& out)
  {
    if (mRules.empty())
      return;
    IXmlText idText(xmlGetProp(node, BAD_CAST "id")), classText(xmlGetProp(node, BAD_CAST "class"));
    const std::string_view type = Name(node->name), id = idText.Get();
    std::vector<std::string_view> classes;
    for (std::string_view c = classText.Get(); !c.empty();)
    {
      const size_t start = c.find_first_not_of(" \t\r\n");
      if (start == std::string_view::npos)
        break;
      c.remove_prefix(start);
      const size_t end = std::min(c.find_first_of(" \t\r\n"), c.size());
      classes.push_back(c.substr(0, end));
      c.remove_prefix(end);
    }
    auto consider = [&](const std::vector<IRuleRef>* refs)
    {
      if (!refs)
        return;
      for (const IRuleRef& r : *refs)
        if (Matches(*r.subject, type, id, classes) &&
            std::find(out.begin(), out.end(), r.rule) == out.end())
          out.push_back(r.rule);
    };
    auto find = [](auto& map, std::string_view key)
    {
      auto it = map.find(std::string(key));
      return it == map.end() ? nullptr : &it->second;
    };
    if (!id.empty())
      consider(find(mById, id));
    for (std::string_view c : classes)
      consider(find(mByClass, c));
    consider(find(mByType, type));
    consider(&mAny);
  }

  // A data: URL's document or image: its work joins the element's, once per draw.
  ESVGLimit Load(const std::string& url, IWork& own)
  {
    std::string payload;
    if (!DecodeDataUrl(url, payload))
      return kSVGWithinLimits;  // librsvg loads nothing from it either
    own.passes += 1.0;
    double pixels = 0.0;
    if (RasterPixels(payload, pixels))
    {
      if (mBudget.rasters.insert(url).second)
        mBudget.rasterPixels += pixels;
      return mBudget.rasterPixels > kMaxSVGRasterPixels ? kSVGRasterTooLarge : kSVGWithinLimits;
    }
    const size_t start = payload.find_first_not_of(" \t\r\n");
    const bool markup = start != std::string::npos &&
                        (payload[start] == '<' || payload.compare(start, 3, "\xEF\xBB\xBF") == 0);
    if (!markup && !Gzip(payload))
      return kSVGRasterUnreadable;
    auto known = mBudget.documents.find(url);
    if (known == mBudget.documents.end())
    {
      if (mDepth + 1 > kMaxSVGNesting)
        return kSVGNestedTooDeep;
      IWork nested;
      if (ESVGLimit s = CheckDocument(payload, mBudget, mDepth + 1, nested); s != kSVGWithinLimits)
        return s;
      known = mBudget.documents.emplace(url, nested).first;
    }
    own.Add(known->second, 1.0);
    own.surfaces = std::max(own.surfaces, known->second.surfaces);
    return kSVGWithinLimits;
  }

  // One property, from an attribute, a style attribute or a rule: the references it draws
  // (a marker once per vertex), the data: URLs it loads, and a layer it needs.
  ESVGLimit Property(const std::string& name, std::string_view value, double vertices, IWork& own,
                     std::vector<IEdge>& edges)
  {
    const double times = name.compare(0, 6, "marker") == 0 ? vertices : 1.0;
    std::vector<std::string> urls;
    if (name == "href")
      urls.emplace_back(value);                          // not CSS: taken as written
    else if (value.find('(') != std::string_view::npos)  // no url() token without one
      CssUrls(value, urls);
    for (const std::string& url : urls)
      if (!url.empty() && url[0] == '#')
      {
        if (auto it = mIds.find(url.substr(1)); it != mIds.end())
          edges.push_back({it->second, times});
      }
      else if (IsDataUrl(url))
      {
        IWork loaded;
        if (ESVGLimit s = Load(url, loaded); s != kSVGWithinLimits)
          return s;
        own.Add(loaded, times);
        own.surfaces = std::max(own.surfaces, loaded.surfaces);
      }
    if (Layered(name, value))
    {
      own.passes += kPassesPerLayer;
      own.layers += 1.0;
      mOwnLayers += 1.0;
      // A mask keeps its own surface alive beside the layer it masks while its content draws.
      own.surfaces = std::max(own.surfaces, name == "mask" ? kSurfacesPerMask : 1.0);
    }
    return kSVGWithinLimits;
  }

  // The declarations of a block, appended to the element's.
  ESVGLimit Declarations(std::string_view block, double vertices, IWork& own,
                         std::vector<IEdge>& edges, std::vector<ICssDeclaration>& declared)
  {
    const size_t first = declared.size();
    CssDeclarations(block, declared);
    for (size_t i = first; i < declared.size(); ++i)
      if (ESVGLimit s = Property(declared[i].name, declared[i].value, vertices, own, edges);
          s != kSVGWithinLimits)
        return s;
    return kSVGWithinLimits;
  }

  // What the node costs itself, and what drawing it draws again: its children, and the elements
  // and documents its attributes, style and matching rules name.
  ESVGLimit Edges(xmlNode* node, IWork& own, std::vector<IEdge>& edges, bool& filter)
  {
    filter = false;
    mOwnLayers = 0.0;
    const std::string_view name = Name(node->name);
    for (xmlNode* child = FirstChild(node); child; child = child->next)
      if (Counted(child))
        edges.push_back({child, 1.0, name != "defs" && !DrawnByReference(Name(child->name))});
    const bool text = node->type != XML_ELEMENT_NODE || TextElement(name);
    for (xmlNode* child = FirstChild(node); child && text; child = child->next)
      if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
        own.text +=
            NonBlank(reinterpret_cast<const char*>(child->content ? child->content : BAD_CAST ""));
    if (node->type != XML_ELEMENT_NODE)
      return kSVGWithinLimits;

    double drawn = 1.0;  // the element and the points of its path, before its stroke weighs them
    filter = name == "filter";
    ISVGAttributes attributes;
    for (xmlAttr* a = node->properties; a; a = a->next)
    {
      IXmlText value(xmlNodeListGetString(mDoc, a->children, 1));
      attributes.emplace_back(std::string(Name(a->name)), value.Get());
    }
    if (auto d = mDefaults.find(std::string(name)); d != mDefaults.end())
      for (const auto& def : d->second)
        if (std::none_of(attributes.begin(), attributes.end(),
                         [&](const auto& a) { return a.first == def.first; }))
          attributes.push_back(def);
    own.attributePairs = double(attributes.size()) * double(attributes.size());

    const auto attribute = [&](const char* wanted) -> const char*
    {
      for (const auto& [key, value] : attributes)
        if (key == wanted)
          return value.c_str();
      return nullptr;
    };
    // A long path costs librsvg and Cairo as much as many short elements.
    double vertices = 2.0;
    for (const auto& [key, value] : attributes)
      if (key == "d" || key == "points")
      {
        const IPathCounts counts = CountPathData(value);
        vertices = MarkerVertices(counts, key == "points");
        drawn += std::floor(PathPoints(counts) / kSVGPathPointsPerElement);
      }
    if (name == "include")
      for (const auto& [key, value] : attributes)
        if (key == "href" && IsDataUrl(value))
          return kSVGImports;  // XInclude of a data: URL: librsvg would include it

    std::vector<ICssDeclaration> declared;  // by its style attribute and the rules that match
    for (const auto& [key, value] : attributes)
    {
      const ESVGLimit s = key == "style" ? Declarations(value, vertices, own, edges, declared)
                                         : Property(key, value, vertices, own, edges);
      if (s != kSVGWithinLimits)
        return s;
    }
    std::vector<const ICssRule*> rules;
    MatchedRules(node, rules);
    mStyleMatches += double(rules.size());
    if (mStyleMatches > kMaxSVGStyleMatches)
      return kSVGTooManyStyleMatches;
    for (const ICssRule* rule : rules)
      if (ESVGLimit s = Declarations(rule->declarations, vertices, own, edges, declared);
          s != kSVGWithinLimits)
        return s;
    // Its geometry and stroke are known once every declaration that may give them is read.
    const std::string element(name);
    own.elements += drawn * mBudget.strokes.ElementWeight(element, attributes, declared, mScale);
    own.dashes += ShapeLengthBound(element, attributes, declared) * mBudget.strokes.DashesPerUnit();

    const double passes = FilterPrimitivePasses(element, attribute, mScale);
    if (passes == kTooManyOctaves)
      return kSVGTooManyOctaves;
    if (passes == kKernelTooLarge)
      return kSVGKernelTooLarge;
    if (passes > 0.0)
    {
      own.passes += passes;
      own.surfaces = std::max(own.surfaces, 1.0);
    }
    return kSVGWithinLimits;
  }

  // Depth first with a stack of its own: references may chain far deeper than the tree.
  ESVGLimit Count(xmlNode* root, IWork& total)
  {
    struct IFrame
    {
      xmlNode* node;
      std::vector<IEdge> edges;
      size_t next = 0;
      double times;  // drawn this many times by the frame below
      bool drawn;
      IWork work;
      bool filter = false;
      double childSurfaces = 0.0;
      double ownLayers = 0.0;  // the node's own, not those of what it draws
    };
    std::vector<IFrame> stack;
    auto enter = [&](xmlNode* node, double times, bool drawn)
    {
      IFrame frame{node, {}, 0, times, drawn, {}, false, 0.0, 0.0};
      if (ESVGLimit s = Edges(node, frame.work, frame.edges, frame.filter); s != kSVGWithinLimits)
        return s;
      frame.ownLayers = mOwnLayers;
      if (ESVGLimit s = frame.work.Status(); s != kSVGWithinLimits)
        return s;
      mOpen.insert(node);
      stack.push_back(std::move(frame));
      return kSVGWithinLimits;
    };
    auto add = [](IFrame& frame, const IWork& child, double times, bool drawn)
    {
      if (!drawn)
      {
        // Read, not drawn: librsvg still makes a node of each element.
        frame.work.elements += child.elements;
        frame.work.attributePairs += child.attributePairs;
        return;
      }
      frame.work.Add(child, times);
      frame.childSurfaces = frame.filter ? frame.childSurfaces + child.surfaces
                                         : std::max(frame.childSurfaces, child.surfaces);
    };
    if (ESVGLimit s = enter(root, 1.0, true); s != kSVGWithinLimits)
      return s;
    while (!stack.empty())
    {
      IFrame& top = stack.back();
      if (top.next == top.edges.size())
      {
        IWork done = top.work;
        done.surfaces += top.childSurfaces;
        // Every layer inside a layer costs librsvg its passes again for each layer around it
        // (a binary tree of 255 group layers draws six times as long as 255 side by side).
        done.passes += kPassesPerLayer * top.ownLayers * (done.layers - top.ownLayers);
        const double times = top.times;
        const bool drawn = top.drawn;
        mDone.emplace(top.node, done);
        mOpen.erase(top.node);
        stack.pop_back();
        if (stack.empty())
        {
          total = done;
          return done.Status();
        }
        add(stack.back(), done, times, drawn);
        if (ESVGLimit s = stack.back().work.Status(); s != kSVGWithinLimits)
          return s;
        continue;
      }
      const IEdge edge = top.edges[top.next++];
      if (auto it = mDone.find(edge.node); it != mDone.end())
      {
        add(top, it->second, edge.times, edge.drawn);
        if (ESVGLimit s = top.work.Status(); s != kSVGWithinLimits)
          return s;
      }
      else if (mOpen.count(edge.node) == 0)
      {
        if (ESVGLimit s = enter(edge.node, edge.times, edge.drawn); s != kSVGWithinLimits)
          return s;
      }
      // A cycle. librsvg stops one of paint servers, filters, masks and markers at once, but one
      // of <use> only where the same <use> comes round again: n of them on a cycle draw it once
      // for every ordering of them (n = 8 takes minutes).
      else if (Name(top.node->name) == "use")
        return kSVGCircularReference;
    }
    return kSVGWithinLimits;
  }

  xmlDoc* mDoc;      // borrowed, outlives this
  IBudget& mBudget;  // borrowed, outlives this
  int mDepth;
  double mScale = 1.0;
  double mElements = 0.0;
  double mStyleMatches = 0.0;
  double mOwnLayers = 0.0;  // of the element Edges last read
  std::unordered_map<std::string, xmlNode*> mIds;
  std::unordered_map<std::string, ISVGAttributes> mDefaults;
  std::vector<std::string> mSheets;
  std::vector<ICssRule> mRules;  // not resized once indexed
  std::unordered_map<std::string, std::vector<IRuleRef>> mById, mByClass, mByType;
  std::vector<IRuleRef> mAny;
  std::unordered_map<xmlNode*, IWork> mDone;
  std::unordered_set<xmlNode*> mOpen;
};

ESVGLimit CheckDocument(std::string_view bytes, IBudget& budget, int depth, IWork& work)
{
  std::string unpacked;
  if (Gzip(bytes))
  {
    if (ESVGLimit s = Unpack(bytes, budget.bytesLeft, unpacked); s != kSVGWithinLimits)
      return s;
    bytes = unpacked;
  }
  budget.bytesLeft -= static_cast<long>(bytes.size());
  if (budget.bytesLeft < 0)
    return kSVGTooLarge;
  const IMarkupCounts counts = ScanMarkup(bytes);
  if (!counts.asciiMarkup)
    return kSVGEncoding;
  if (counts.tags > kMaxSVGDrawnElements)
    return kSVGTooManyElements;
  if (counts.attributePairs > kMaxSVGAttributePairs)
    return kSVGTooManyAttributes;
  // No network, and entities are kept as references: an external one is never loaded.
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc)
    return kSVGNotWellFormed;
  xmlNode* root = xmlDocGetRootElement(doc);
  ESVGLimit status = root ? kSVGWithinLimits : kSVGNotWellFormed;
  if (root)
  {
    // Counted before any value is built: the walk below reads values whole.
    const double entityBytes = EntityAttributeBytes(doc, root);
    if (entityBytes > double(budget.bytesLeft))
      status = kSVGTooLarge;
    else
      budget.bytesLeft -= static_cast<long>(entityBytes);
  }
  if (status == kSVGWithinLimits)
    status = IDocumentWalk(doc, budget, depth).Check(root, work);
  xmlFreeDoc(doc);
  return status;
}
}  // namespace

ESVGLimit CheckSVGLimits(const void* data, int size)
{
  if (!data || size <= 0)
    return kSVGNotWellFormed;
  IBudget budget;
  IWork work;
  return CheckDocument(std::string_view(static_cast<const char*>(data), size_t(size)), budget, 0,
                       work);
}

static_assert(kMaxSVGOctaves == 24 && kMaxSVGDrawnElements == 20000 &&
                  kMaxSVGDocumentBytes == 8l << 20 && kMaxSVGAttributePairs == 2e7 &&
                  kMaxSVGSurfacePasses == 3000.0 && kMaxSVGSurfacesAlive == 24.0 &&
                  kMaxSVGTextCharacters == 3000.0 && kMaxSVGRasterPixels == 4096.0 * 4096.0 &&
                  kMaxSVGStyleMatches == 4e6 && kMaxSVGNesting == 4 &&
                  kMaxSVGKernelCells == 400.0 && kMaxSVGDashes == 200000.0 &&
                  kSVGPathPointsPerElement == 1.0 && kSVGStrokePixelsPerElement == 32.0,
              "the texts below name the limits");

const char* SVGLimitText(ESVGLimit status)
{
  switch (status)
  {
    case kSVGWithinLimits:
      return "within the limits";
    case kSVGNotWellFormed:
      return "not a well-formed XML document";
    case kSVGTooLarge:
      return "more than 8 MiB of document, unpacked, with the data: documents inside it and what "
             "entities add to attribute values";
    case kSVGTooManyOctaves:
      return "a turbulence filter asks for more than 24 octaves";
    case kSVGTooManyElements:
      return "more than 20000 elements to draw, counting each again for every reference, marker "
             "vertex, style rule or entity that draws it, each point of a path as one, and a "
             "stroked shape once more for every 32 pixels of its stroke's width";
    case kSVGEncoding:
      return "an encoding that does not write its markup in ASCII";
    case kSVGTooManyAttributes:
      return "more than 2e7 attribute comparisons while reading elements";
    case kSVGTooMuchFiltering:
      return "filters and layers would make more than 3000 passes over the drawing";
    case kSVGTooManySurfaces:
      return "more than 24 surfaces of the drawing's size alive at once";
    case kSVGTooMuchText:
      return "more than 3000 characters of text to draw";
    case kSVGRasterTooLarge:
      return "embedded images decode to more than 4096 x 4096 pixels";
    case kSVGRasterUnreadable:
      return "an embedded image whose size its header does not give";
    case kSVGTooManyStyleMatches:
      return "style rules would be tested or applied more than 4e6 times";
    case kSVGImports:
      return "a style sheet, XInclude or import loaded from outside the document";
    case kSVGNestedTooDeep:
      return "data: documents nested more than 4 deep";
    case kSVGKernelTooLarge:
      return "a convolution kernel of more than 400 cells, on which librsvg aborts";
    case kSVGCircularReference:
      return "a <use> that leads back to an element it is drawn from";
    case kSVGTooManyDashes:
      return "stroke dash patterns would make more than 200000 dashes";
  }
  return "unknown";
}

}  // namespace iplug::igraphics
