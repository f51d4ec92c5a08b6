// The core of jQuery as pages use it: selectors, DOM building, classes and style, events
// (direct, delegated, triggered and from click()), forms (their values, serialised and reset),
// data, utilities and tree changes.
function show(label, value) { console.log(label + ": " + value); }
show("version", $.fn.jquery);
show("ready state at load", document.readyState !== "complete");
$(function () {
  show("ready", $.isReady);
  show("paragraphs", $("p").length + " " + $("#main p.b").text());
  show("items", $("ul li").map(function () { return $(this).text(); }).get().join(","));
  show("structural", $("li:nth-child(2)").text() + $("li:last").text() + $("li:eq(0)").text() + $("li:odd").length);
  show("attributes", $("[name=t]").length + " " + $("input[type='checkbox']:checked").length + " " + $("a[href$='.html']").length);
  var made = $("<div class='made'><span>new</span></div>").appendTo("#main");
  show("built", $(".made span").text() + " in " + made.parent().attr("id"));
  made.addClass("x y").removeClass("x").toggleClass("z");
  show("classes", made.attr("class") + " " + made.hasClass("y") + " " + made.hasClass("x"));
  made.css({ display: "none", width: "10px" });
  show("style", made[0].style.display + " " + made.css("width") + " " + made.is(":hidden"));
  made.show();
  show("shown", made.css("display") + " " + made.is(":visible") + " " + made[0].style.display);
  var clicks = [];
  $("#main").on("click", "p", function (e) { clicks.push("delegated " + this.className + " " + e.type); });
  $("p.a").on("click", function () { clicks.push("direct"); }).trigger("click");
  $("p.b")[0].click();
  $("#main").off("click");
  $("p.b").trigger("click");
  show("clicks", clicks.join("; "));
  var custom = 0;
  $(document).on("custom.ns", function (e, n) { custom += n; });
  $(document).trigger("custom", [2]).trigger("custom.ns", [3]).off(".ns").trigger("custom", [4]);
  show("custom events", custom);
  show("form", $("#f").serialize());
  show("values", $("input[name=t]").val() + " " + $("select").val() + " " + $("input[type=checkbox]").prop("checked"));
  $("input[name=t]").val("w");
  $("select").val("1");
  show("changed values", $("input[name=t]").val() + " " + $("select")[0].selectedIndex);
  $("input[type=checkbox]").prop("checked", false);
  show("changed form", $("#f").serialize() + " " + $("input[name=t]").attr("value") + " " + $("#f")[0].outerHTML.match(/value="\w+"|checked|selected/g).join("/"));
  var resets = 0;
  $("#f").on("reset", function () { resets++; }).trigger("reset");
  show("reset", resets + " " + $("#f").serialize() + " " + $("input[type=checkbox]").prop("checked"));
  show("data", $("#main").data("k", 5).data("k") + " " + $("#main").data("role") + " " + $.hasData(document.body));
  show("utilities", $.map([1, 2, 3], function (x) { return x * 2; }).join() + " " + $.extend({ a: 1 }, { b: 2 }).b + " " +
       $.isArray([]) + " " + $.trim("  t ") + " " + $.inArray(2, [1, 2]) + " " + $.type(null));
  show("traversal", $("li").first().next().text() + $("li").last().prev().text() + $("li").eq(1).siblings().length +
       " " + $("span").closest("div").attr("class") + " " + $("#main").find("li").length);
  $("ul").empty();
  show("emptied", $("ul li").length + " " + ($("ul").html() === ""));
  $("p.a").remove();
  show("removed", $("p").length);
  $("#main").append("<b>bold</b>").prepend("<i>first</i>");
  show("appended", $("#main").children().first().text() + " " + $("#main").children().last().text());
  $("#main b").wrap("<em></em>");
  show("wrapped", $("em > b").length + " " + $("#main").children().length);
  show("html", $("<p>a<br>b</p>").html() + " " + $("<div/>").text("<x>").html());
  $("#main").fadeOut(30, function () {
    show("faded", $(this).css("display"));
    $("#main").animate({ opacity: 0.5 }, 30, function () { show("animated", Math.round($(this).css("opacity") * 10) / 10); });
  });
});
