order.push("first.js");
